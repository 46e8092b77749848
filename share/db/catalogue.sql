-- The configuration row, the print catalogue and the sort orders offered for
-- card printouts. Names are translation tokens; the language files give them.
INSERT INTO "Configurazione" ("Utente", "Ricarico") VALUES ('', 2);

INSERT INTO "Indici" ("ID", "Indice", "Ordine") VALUES
  (1, '[ORD_DESCRIZIONE]', 'Descrizione'),
  (2, '[ORD_GRUPPO]', 'Gruppo,Descrizione'),
  (3, '[ORD_TIPOLOGIA]', 'Tipologia,Descrizione'),
  (4, '[ORD_PRODUTTORE]', 'Produttore,Descrizione'),
  (5, '[ORD_REGIONE]', 'Regione,Zona,Descrizione'),
  (6, '[ORD_COLLOCAZIONE]', 'Collocazione,Descrizione'),
  (7, '[ORD_SCADENZA]', 'Scadenza,Descrizione'),
  (8, '[ORD_PREZZO]', '"Prezzo_Ven DESC",Descrizione');

INSERT INTO "Stampe" ("ID", "Stampa", "Ordine", "Tracciato", "Ordinamento", "Selezione") VALUES
  (1, '[STAMPA_INVENTARIO]', 1, 'inventario.frf', '*', 'C'),
  (2, '[STAMPA_CARTA_VINI]', 2, 'cartavini.frf', '3', 'C'),
  (3, '[STAMPA_SOTTOSCORTA]', 3, 'sottoscorta.frf', '*', 'C'),
  (4, '[STAMPA_SCADENZE]', 4, 'scadenze.frf', '7', 'C'),
  (5, '[STAMPA_VALORE]', 5, 'valorizzazione.frf', '2', 'C'),
  (6, '[STAMPA_GIORNALE]', 6, 'giornale.frf', 'G', 'G'),
  (7, '[STAMPA_ETICHETTE]', 7, 'bottiglie.frf', '6', 'C'),
  (8, '[STAMPA_CARTELLINI]', 8, 'cartellini.frf', '6', 'C'),
  (9, '[STAMPA_CARTA_QR]', 9, 'cartaqr.frf', '*', 'C');
