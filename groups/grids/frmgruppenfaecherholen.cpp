/*
 * Carries the subject rows of an earlier term over to the current one for the selected students,
 * with warnings and course kinds as further steps. btnOKClick checks the input and starts one run
 * that calls FaecherAusAbschnittHolen, then MahnungenUebernehmen, then KursartenNachZuweisung,
 * each where it applies. The last two update existing rows and insert none, so the copy has to
 * come first. Both look up a student's source and target section through TFaecherHolenAbschnitte
 * and return a database error as text, an empty text meaning no error.
 */
#include "groups/grids/frmgruppenfaecherholen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/school/eigeneschule.h"
#include "groups/grids/auswahllisten.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenlauf.h"
#include "groups/ops/faecherkopieren.h"
#include "ui/msgdialog.h"

namespace groups {

TLaufErgebnis MahnungenUebernehmen(TGruppenAufruf &aufruf, int quelleSja, int zielSja)
{
    db::Connection &con = aufruf.lauf.connection();
    TFaecherHolenAbschnitte abschnitte(con, quelleSja, zielSja);
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        QVariant quelle, ziel;
        if (!abschnitte.Suchen(s, quelle, ziel))
            return con.lastErrorText();
        // A student who lacks a section in one of the two terms is skipped without an error.
        if (!quelle.isValid() || !ziel.isValid())
            return QString();
        db::ResultSet rs;
        if (!con.select(QStringLiteral("select Fach_ID, Kursart, Warndatum from SchuelerLeistungsdaten where "
                                       "Abschnitt_ID=? and Warnung=?"),
                        rs, {quelle, QStringLiteral("+")}))
            return con.lastErrorText();
        // Source rows without "+" are not read, so a warning already set in the target is not
        // cleared here.
        for (const QVariantList &r : std::as_const(rs.rows)) {
            // A row without kind needs its own condition, since Kursart=? cannot match NULL. With
            // a kind, say A, the target row of the subject must carry A too; a row of the same
            // subject with kind B is left alone.
            const bool ohneArt = r.at(1).toString().isEmpty();
            QString sql =
                QStringLiteral("update SchuelerLeistungsdaten set Warnung=?, Warndatum=? where Fach_ID=? and "
                               "Abschnitt_ID=? and ");
            // The order follows the placeholders: warning, date, subject, section. The value for
            // the kind is appended last in both branches.
            QVariantList werte{QStringLiteral("+"), r.at(2), r.at(0), ziel};
            if (ohneArt) {
                sql += QStringLiteral("(Kursart is null or Kursart=?)");
                werte << QString();
            } else {
                sql += QStringLiteral("Kursart=?");
                werte << r.at(1);
            }
            if (!con.execute(sql, werte))
                return con.lastErrorText();
        }
        return QString();
    });
}

// Decides both whether the constructor shows the check box and whether btnOKClick runs
// KursartenNachZuweisung, so a change here affects both at once.
bool KursartenNachZuweisungSchulform(TSchulForm sf)
{
    return sf == sfH || sf == sfGE || sf == sfSK || sf == sfGM || sf == sfPS;
}

// Takes the kinds from the source section's assignments. Say one names kind B for subject 7: a
// target row of subject 7 with kind A becomes B and, with kursangabenLoeschen, loses its course,
// teachers and the extra teacher's hours. A row already at B does not match Kursart<>?, so it
// keeps its course.
TLaufErgebnis KursartenNachZuweisung(TGruppenAufruf &aufruf, int quelleSja, int zielSja,
                                     bool kursangabenLoeschen)
{
    db::Connection &con = aufruf.lauf.connection();
    // A target row without course kind stays: the inequality does not hold for NULL.
    const QString sql =
        kursangabenLoeschen
            ? QStringLiteral(
                  "update SchuelerLeistungsdaten set Kursart=?, Kurs_ID=null, Fachlehrer_ID=null, "
                  "Zusatzkraft_ID=null, WochenstdZusatzkraft=null where Abschnitt_ID=? and Fach_ID=? "
                  "and Kursart<>?")
            : QStringLiteral(
                  "update SchuelerLeistungsdaten set Kursart=? where Abschnitt_ID=? and Fach_ID=? and "
                  "Kursart<>?");
    TFaecherHolenAbschnitte abschnitte(con, quelleSja, zielSja);
    return aufruf.lauf.ueberSchueler(aufruf.erlaubteLD, [&](qint64 s) -> QString {
        QVariant quelle, ziel;
        if (!abschnitte.Suchen(s, quelle, ziel))
            return con.lastErrorText();
        if (!quelle.isValid() || !ziel.isValid())
            return QString();
        db::ResultSet rs;
        if (!con.select(
                QStringLiteral("select Fach_ID, Kursart from SchuelerZuweisungen where Abschnitt_ID=? "
                               "order by Fach_ID"),
                rs, {quelle}))
            return con.lastErrorText();
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const QString kursart = r.at(1).toString();
            // Without this, an assignment lacking a kind would overwrite the kinds already in the
            // target rows.
            if (kursart.isEmpty())
                continue;
            // Both statements have the same four placeholders, so one list serves either. The kind
            // appears twice, as the new value and as the one to exclude.
            if (!con.execute(sql, {kursart, ziel, r.at(0), kursart}))
                return con.lastErrorText();
        }
        return QString();
    });
}

TFrm_GruppenFaecherHolen::TFrm_GruppenFaecherHolen(TGruppenKontext kontext, int vorigerAbschnitt,
                                                   QWidget *parent)
    : QDialog(parent), m_k(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_GruppenFaecherHolen"));
    setWindowTitle(QStringLiteral("Fächer aus vergangenem Abschnitt übernehmen"));
    auto *aussen = new QVBoxLayout(this);
    layMain = new QWidget(this);
    layMain->setObjectName(QStringLiteral("layMain"));
    aussen->addWidget(layMain);
    auto *lay = new QVBoxLayout(layMain);
    auto *gb = new QGroupBox(
        QStringLiteral("Schuljahr und Abschnitt, aus dem die Fächer übernommen werden sollen"), layMain);
    auto *gl = new QVBoxLayout(gb);
    ledSchuljahrAlt = new QComboBox(gb);
    gl->addWidget(ledSchuljahrAlt);
    lay->addWidget(gb);
    auto box = [this, lay](const char *text, bool an) {
        auto *c = new QCheckBox(QString::fromUtf8(text), layMain);
        c->setChecked(an);
        lay->addWidget(c);
        return c;
    };
    chbxFaecherKopieren = box("Fächer ohne Kurseintrag übernehmen", true);
    chbxKurseKopieren = box("Fächer mit Kurseintrag übernehmen", true);
    cbxKursartNichtUebernehmen =
        box("Kursangaben nicht übernehmen, wenn Kursart aufgrund von Zuweisung wechselt", true);
    chbxNurMahnungen = box(" Mahnungen übernehmen", false);
    chbxFaecherPruefen =
        box("Prüfen, ob Fächer schon im neuen Abschnitt vorhanden sind (dauert länger)", false);
    chbxKursFortschreibungsartIgnorieren = box("Kurs-Fortschreibungsart ignorieren", false);
    chbxFaecherKopierenNurWennLeer =
        box("Fächer nur kopieren, wenn im Folgeabschnitt noch keine vorhanden sind", true);
    const TSchulForm sf = m_k.rahmen.sf;
    // Even when hidden the box stays ticked; that has no effect, as btnOKClick skips the step for
    // those school forms.
    cbxKursartNichtUebernehmen->setVisible(KursartenNachZuweisungSchulform(sf));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->hide();
    aussen->addWidget(btnOK);
    connect(btnOK, &QPushButton::clicked, this, &TFrm_GruppenFaecherHolen::btnOKClick);
    if (m_k.con)
        listen::Abschnitte(ledSchuljahrAlt, *m_k.con, vorigerAbschnitt);
}

void TFrm_GruppenFaecherHolen::btnOKClick()
{
    const int quelle = listen::SchluesselInt(ledSchuljahrAlt);
    const int ziel = m_k.rahmen.aktAbschnittID;
    if (quelle == ziel) {
        ui::MessageDialog(
            QStringLiteral("Der zu übernehmende Abschnitt ist identisch mit dem derzeit für die Schule "
                           "eingestellten"),
            ui::mtError, ui::mbOK);
        return;
    }
    const bool ohneKurs = chbxFaecherKopieren->isChecked();
    const bool mitKurs = chbxKurseKopieren->isChecked();
    const bool mahnungen = chbxNurMahnungen->isChecked();
    // The course kind step does not count here: it has no switch of its own and, where the school
    // form has it, runs along with whichever of the three is ticked.
    if (!ohneKurs && !mitKurs && !mahnungen) {
        ui::MessageDialog(QStringLiteral("Es gibt nichts zu übernehmen"), ui::mtError, ui::mbOK);
        return;
    }
    // FaecherAusAbschnittHolen gets nothing but the call object, so its source term and switches
    // travel in optionen under these keys.
    QVariantMap o{{QStringLiteral("quelle"), quelle},
                  {QStringLiteral("FaecherKopieren"), ohneKurs},
                  {QStringLiteral("KurseKopieren"), mitKurs},
                  {QStringLiteral("FaecherPruefen"), chbxFaecherPruefen->isChecked()},
                  {QStringLiteral("NurWennLeer"), chbxFaecherKopierenNurWennLeer->isChecked()},
                  {QStringLiteral("KursFortschreibungsartIgnorieren"),
                   chbxKursFortschreibungsartIgnorieren->isChecked()}};
    m_k.laufen(
        ziel,
        [&](TGruppenAufruf &a) {
            a.optionen = o;
            TLaufErgebnis e;
            if (ohneKurs || mitKurs)
                e = FaecherAusAbschnittHolen(a);
            if (mahnungen) {
                // Has to run before the kinds change, as it matches on the source's kind. If a
                // copied row has kind A and the assignment says B, the warning finds the row while
                // it is still A; after the change to B it would not match.
                const TLaufErgebnis m = MahnungenUebernehmen(a, quelle, ziel);
                e.fehler << m.fehler;
            }
            // The course kinds the earlier section's assignments name.
            if (KursartenNachZuweisungSchulform(m_k.rahmen.sf)) {
                const TLaufErgebnis k =
                    KursartenNachZuweisung(a, quelle, ziel, cbxKursartNichtUebernehmen->isChecked());
                e.fehler << k.fehler;
            }
            return e;
        },
        windowTitle());
}

namespace {

std::unique_ptr<QWidget> faecherHolenErzeugen(TGruppenAktion &engine)
{
    // The earlier term to preselect in the list, or 0 when there is no school object.
    const int vorher = EigeneSchuleObj ? EigeneSchuleObj->PrevAbschnittIDOhneAnlegen() : 0;
    return std::make_unique<TFrm_GruppenFaecherHolen>(TGruppenKontext::AusEngine(engine), vorher);
}

} // namespace

TESSIL_GRUPPEN_DIALOG(
    gaFaecherAusAbschnittHolen, TFrm_GruppenFaecherHolen, faecherHolenErzeugen,
    (KontextDialogStarten<TFrm_GruppenFaecherHolen, &TFrm_GruppenFaecherHolen::btnOKClick>));

} // namespace groups
