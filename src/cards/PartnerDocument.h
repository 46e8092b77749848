#pragma once
#include <QByteArray>
#include <QString>

// The rich-text document kept for each producer and each supplier in the
// folder "archivi" of the data directory, named after the reduced name.
// Producers and suppliers share the folder, so two names that reduce to the
// same letters share one document.
namespace cards {

// The name reduced to ASCII letters and digits, the characters that may
// stand in a document's file name; may be empty.
QString pulisci_nome(const QString& name);

// The path of a name's document, or an empty string when the name reduces to
// nothing; a document or folder there in another case is the one used.
QString partnerDocumentPath(const QString& dataDir, const QString& name);

// A rich-text file whose one paragraph is `text`.
QByteArray rtfParagraph(const QString& text);

// Opens the name's document with the desktop's program for rich text, writing
// it first (one paragraph: the name as stored) when it does not exist yet. A
// name that reduces to nothing does nothing. A document that cannot be
// written, or whose name is a link that points nowhere, raises "Cannot
// create file <path>" and nothing is written or opened.
void openPartnerDocument(const QString& dataDir, const QString& name);

}
