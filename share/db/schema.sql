-- The cellar database. Types: TEXT(n) a text of at most n characters, DOUBLE a
-- 64-bit float, SMALLINT a 16-bit integer, BOOLEAN yes/no (0/1), DATETIME an
-- ISO 8601 date ("2026-12-20" or "2026-12-20 10:30:00"), the counters
-- INTEGER PRIMARY KEY AUTOINCREMENT so that a number is never given twice.
CREATE TABLE "Configurazione" (
  "Utente" TEXT(50),
  "Ricarico" DOUBLE
);
CREATE TABLE "Schede" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Codice" TEXT(13),
  "Descrizione" TEXT(50),
  "Composizione" TEXT(50),
  "Anno" TEXT(4),
  "Gradi" TEXT(5),
  "Produttore" TEXT(50),
  "Fornitore" TEXT(50),
  "Zona" TEXT(50),
  "Regione" TEXT(50),
  "Gruppo" TEXT(50),
  "Tipologia" TEXT(50),
  "Capacita" TEXT(50),
  "Collocazione" TEXT(10),
  "Quantita" DOUBLE,
  "Prezzo_Acq" DOUBLE,
  "Ricarico" DOUBLE,
  "Prezzo_Ven" DOUBLE,
  "Prezzo_Bic" DOUBLE,
  "Incarta" BOOLEAN,
  "Ultimo_carico" DATETIME,
  "Scadenza" DATETIME,
  "Scorta" DOUBLE,
  "Degustazione" TEXT(100),
  "Punti1" DOUBLE,
  "Punti2" DOUBLE,
  "Punti3" DOUBLE,
  "Note" TEXT(100)
);
CREATE TABLE "Giornale" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Causale" TEXT(1),
  "Data" DATETIME,
  "Codice" TEXT(13),
  "Descrizione" TEXT(50),
  "Anno" TEXT(4),
  "Quantita" DOUBLE,
  "Prezzo_acq" DOUBLE,
  "Prezzo_ven" DOUBLE,
  "Storno" INTEGER,
  "Stornato" INTEGER,
  "Rettifica" INTEGER
);
CREATE TABLE "Stampe" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Stampa" TEXT(30),
  "Ordine" SMALLINT,
  "Tracciato" TEXT(30),
  "Ordinamento" TEXT(1),
  "Selezione" TEXT(1)
);
CREATE TABLE "Indici" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Indice" TEXT(30),
  "Ordine" TEXT(60)
);
-- How the guests' wine list is made: one row of settings, and its sections in
-- their order, each with its title in each language and the card types
-- ("Tipologia") it gathers, one a line.
CREATE TABLE "CartaVini" (
  "Valuta" TEXT(5),
  "Posizione_Valuta" TEXT(1),
  "Arrotondamento" DOUBLE,
  "Indirizzo" TEXT(60)
);
CREATE TABLE "SezioniCarta" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Ordine" SMALLINT,
  "Nome_it" TEXT(50),
  "Nome_en" TEXT(50),
  "Tipologie" TEXT(255)
);
-- A stocktake in progress: the count ("Inventari", one row while it is open)
-- and a line for each card it takes or code scanned that no card has
-- ("Conteggi"), kept until the count is posted or abandoned. "Giacenza" is
-- the card's stock when it was last counted, the count being held against it.
CREATE TABLE "Inventari" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Data" DATETIME,
  "Descrizione" TEXT(250),
  "Mostra_attesa" INTEGER
);
CREATE TABLE "Conteggi" (
  "ID" INTEGER PRIMARY KEY AUTOINCREMENT,
  "Inventario" INTEGER,
  "Scheda" INTEGER,
  "Codice" TEXT(13),
  "Contato" DOUBLE,
  "Giacenza" DOUBLE
);
-- The journal is read in date order by its printouts and purged by date.
CREATE INDEX "Giornale_Data" ON "Giornale" ("Data");
-- A reversal names the movement it reverses ("Storno") and that movement names
-- its reversal ("Stornato"): each at most once, so no movement is reversed twice.
-- "Rettifica" is 1 on a correction of the stock rather than a purchase or a
-- sale: stock typed on a card, an import's opening stock, a stocktake's
-- differences (and the reversal of one of these).
CREATE UNIQUE INDEX "Giornale_Storno" ON "Giornale" ("Storno");
CREATE UNIQUE INDEX "Giornale_Stornato" ON "Giornale" ("Stornato");
