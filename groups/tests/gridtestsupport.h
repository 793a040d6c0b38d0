#pragma once

// What the tests of the selection dialogs share: a context over the test school and an answerer
// that notes every message box's text and answers with the next of a list of answers.

#include <QStringList>

#include "core/db/connection.h"
#include "groups/grids/gruppenkontext.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace gridtest {

struct Antworten
{
    QStringList texte;    // every message box's text, in order
    QList<int> antworten; // answers in turn; when used up: `sonst`
    int sonst = ui::mrYes;
    QStringList meldungen; // closing message lists

    Antworten()
    {
        ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *d = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                texte << d->Msg();
                return antworten.isEmpty() ? sonst : antworten.takeFirst();
            }
            return int(ui::mrOk);
        });
    }
    ~Antworten() { ui::setModalAnswerer({}); }
    Antworten(const Antworten &) = delete;
    Antworten &operator=(const Antworten &) = delete;

    void anbinden(groups::TGruppenKontext &k)
    {
        k.meldungen = [this](const QString &, const QStringList &zeilen) { meldungen << zeilen; };
    }
};

inline groups::TGruppenKontext Kontext(db::Connection &con, const QList<qint64> &auswahl,
                                       const QList<qint64> &erlaubtLD, int aktAbschnitt, TSchulForm sf,
                                       QSet<int> rechte = {22, 23})
{
    groups::TGruppenKontext k;
    k.con = &con;
    k.schueler = auswahl;
    k.erlaubte = auswahl;
    k.erlaubteLD = erlaubtLD;
    k.rahmen.sf = sf;
    k.rahmen.aktAbschnittID = aktAbschnitt;
    k.rechte.Angemeldet = true;
    k.rechte.Rechte = std::move(rechte);
    return k;
}

// Refuses updates of a table that set the column to the value (SQLite and MariaDB); dropped again.
class UpdateVerweigerung
{
public:
    UpdateVerweigerung(db::Connection &c, const QString &tabelle, const QString &spalte, qint64 wert) : m_c(c)
    {
        const QString sql =
            c.kind() == db::DriverKind::SQLite
                ? QStringLiteral("CREATE TRIGGER tessil_test_upd BEFORE UPDATE ON %1 WHEN NEW.%2=%3 BEGIN "
                                 "SELECT RAISE(ABORT, 'Test: Ändern verweigert'); END")
                : QStringLiteral(
                      "CREATE TRIGGER tessil_test_upd BEFORE UPDATE ON %1 FOR EACH ROW IF NEW.%2=%3 "
                      "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT='Test: Ändern verweigert'; END IF");
        ok = c.execute(sql.arg(tabelle, spalte).arg(wert));
    }
    ~UpdateVerweigerung() { m_c.execute(QStringLiteral("DROP TRIGGER tessil_test_upd")); }
    bool ok = false;

private:
    db::Connection &m_c;
};

} // namespace gridtest
