#pragma once

// The drop-down lists the selection dialogs share, read with bound statements: terms (newest
// first), the school's subjects, course kinds, visible teachers and schools with an abbreviation.
// The item data is the key; an optional first empty entry carries an invalid key.

#include <QString>
#include <QVariant>

class QComboBox;

namespace db {
class Connection;
}

namespace groups::listen {

void Abschnitte(QComboBox *box, db::Connection &con, int vorwahl);
// Subjects: text FachKrz, tooltip Bezeichnung; the role Qt::UserRole + 1 carries AufZeugnis.
void Faecher(QComboBox *box, db::Connection &con, bool leer);
// Course kinds: text InternBez (or the code), key Kursart.
void Kursarten(QComboBox *box, db::Connection &con, bool leer, const QString &nurAllgemein = QString());
// Visible teachers of person type teacher.
void Lehrer(QComboBox *box, db::Connection &con, bool leer);
// Schools with an abbreviation, key SchulNr.
void Schulen(QComboBox *box, db::Connection &con, bool leer);
// Items with the given texts, the key the text itself (an empty text: invalid key).
void Texte(QComboBox *box, const QStringList &texte);

// Selects the item whose key equals the value; false when none has it.
bool Waehle(QComboBox *box, const QVariant &schluessel);
// The current key, invalid for none.
QVariant Schluessel(const QComboBox *box);
int SchluesselInt(const QComboBox *box);
QString SchluesselText(const QComboBox *box);

} // namespace groups::listen
