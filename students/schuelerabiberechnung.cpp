// The result columns of the Abitur subject rows: admission values and counts, intermediate result
// with the oral exams, the test of what the oral exams can do, and the final result. Every value
// comes from the server's rule texts; a stage writes in one transaction, so a rule that fails or
// yields no number leaves the rows as they were.

#include <QCursor>
#include <QGuiApplication>
#include <cmath>
#include <optional>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "formula/variant.h"
#include "students/pruefungsregeln.h"
#include "students/schueler.h"
#include "students/schuelerabifaecher.h"
#include "students/schuelerobjekte.h"

namespace {

// Column suffixes, combined with a prefix: "R" plus "12_1" is the mark column, "P" plus "12_1" the
// points column.
const char *const abiBQPhase[4] = {"12_1", "12_2", "13_1", "13_2"};

QString abiBText(const QVariantMap &zeile, const QString &spalte)
{
    // The row maps are keyed by lower-case column names. A missing column reads as empty text, the
    // same as an empty value.
    return zeile.value(spalte.toLower()).toString().trimmed();
}

QString abiBText(const QVariantMap &zeile, const char *spalte)
{
    return abiBText(zeile, QString::fromLatin1(spalte));
}

// A number of a column; `ersatz` when it is empty or no number.
double abiBZahl(const QVariantMap &zeile, const char *spalte, double ersatz)
{
    bool ok = false;
    // Accepts a decimal comma: "7,5" becomes 7.5. Text with both separators, such as "1.234,5",
    // turns into "1.234.5", fails to convert and gives `ersatz`.
    const double d = abiBText(zeile, spalte).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? d : ersatz;
}

int abiBGanzzahl(const QString &text)
{
    // Empty or non-integer text gives 0, so the subject entry "B" never looks like a numbered
    // subject.
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool abiBIstJa(const QVariantMap &zeile, const char *spalte)
{
    return abiBText(zeile, spalte) == QLatin1String("+");
}

// Lookup value of a subject row in the rules: its Abitur subject number, "S" when it has none.
QString abiBGruppe(const QVariantMap &zeile)
{
    const QString f = abiBText(zeile, "AbiFach");
    return f.isEmpty() ? QStringLiteral("S") : f;
}

// One transaction for a stage, unless the caller holds one already.
class AbiBTransaktion
{
public:
    explicit AbiBTransaktion(db::Connection *c)
    {
        // If a transaction is already running, m_t stays empty and commit() reports success
        // without committing; the outcome then rests with the outer holder.
        if (c && !c->inTransaction())
            m_t.emplace(*c);
    }
    bool commit() { return !m_t || m_t->commit(); }

private:
    std::optional<db::Transaction> m_t;
};

class AbiBSanduhr
{
public:
    // Remembers whether a GUI application exists, so that the destructor restores the cursor
    // exactly when one was set. Qt keeps override cursors on a stack, so the calls have to pair
    // up.
    AbiBSanduhr() : m_an(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (m_an)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~AbiBSanduhr()
    {
        if (m_an)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_an;
};

} // namespace

// --- messages

void TSchuelerAbiFaecher::fehlerMelden(const QString &text)
{
    // Never asked or told while a transaction of a stage is open: shown once it has ended.
    db::Connection *c = verbindung();
    if (c && c->inTransaction())
        m_offeneMeldungen << text;
    else
        util::MessageDialog(text, util::mtError, util::mbOK);
}

void TSchuelerAbiFaecher::offeneMeldungenZeigen()
{
    // The list is emptied before the first dialog opens; a call arriving while a dialog is up
    // therefore cannot show the same texts again.
    const QStringList texte = std::exchange(m_offeneMeldungen, {});
    for (const QString &t : texte)
        util::MessageDialog(t, util::mtError, util::mbOK);
}

// --- rules

bool TSchuelerAbiFaecher::regelnHolen()
{
    if (AbiInfosHolen())
        return true;
    // Shown directly instead of through fehlerMelden, since the stages load the rules before they
    // open their own transaction.
    m_regelFehler = QStringLiteral("Die Prüfungsregeln konnten nicht vom Server geladen werden.");
    util::MessageDialog(m_regelFehler, util::mtError, util::mbOK);
    return false;
}

bool TSchuelerAbiFaecher::regelSuchen(const QString &bedingung, const QString &abiFach, const QString &krz,
                                      QString &text) const
{
    // Returns the first row matching fPrfOrdnung and `krz`, so fPrfOrdnung must be set beforehand.
    // An empty `bedingung` or `abiFach` matches every row. The text is cleared first, so a failed
    // search never leaves an earlier rule in it, and the search moves the cursor of the shared
    // rule table.
    text.clear();
    if (!rest::DM_REST)
        return false;
    db::Dataset &t = *rest::DM_REST->mtblAbiInfos;
    if (!t.isActive())
        return false;
    db::Field *fB = t.fieldByName(QStringLiteral("Bedingung"));
    db::Field *fP = t.fieldByName(QStringLiteral("PrfOrdnung"));
    db::Field *fF = t.fieldByName(QStringLiteral("AbiFach"));
    db::Field *fK = t.fieldByName(QStringLiteral("AbiInfoKrz"));
    db::Field *fT = t.fieldByName(QStringLiteral("AbiInfoText"));
    // Compared row by row: no value of the student becomes part of a filter text.
    for (t.first(); !t.eof(); t.next()) {
        if (fP->asString() != fPrfOrdnung || fK->asString() != krz)
            continue;
        if (!bedingung.isEmpty() && fB->asString() != bedingung)
            continue;
        if (!abiFach.isEmpty() && fF->asString() != abiFach)
            continue;
        text = fT->asString();
        return true;
    }
    return false;
}

bool TSchuelerAbiFaecher::regelRechnen(const QString &text, const QString &krz,
                                       const std::vector<double> &argumente, double &wert)
{
    // RegelAuswerten receives the rule's key and arguments but not its text, which travels through
    // this shared buffer. The buffer must be filled right before the call, as each rule replaces
    // the previous one.
    Regelpuffer() = text.split(QLatin1Char('\n'));
    std::vector<formula::Variant> args;
    args.reserve(argumente.size());
    for (double a : argumente)
        args.emplace_back(a);
    const TRegelErgebnis e = RegelAuswerten(krz, args);
    if (!e.ok) {
        // A broken rule never decides for the student: the stage ends with the rule named.
        m_regelFehler = e.meldung;
        fehlerMelden(e.meldung);
        return false;
    }
    wert = e.wert;
    return true;
}

// --- admission values and counts

bool TSchuelerAbiFaecher::ZulassungswerteBerechnen(qint64 s_id, const QString &PrfOrdnung)
{
    m_regelFehler.clear();
    if (PrfOrdnung.isEmpty() || !regelnHolen())
        return false;
    Lese_Daten(s_id);
    // Lese_Daten skips its own assignment when the query already shows this student, so the ID is
    // set here in any case.
    setGeladeneID(s_id);
    const bool ok = zulassungIntern(s_id, PrfOrdnung);
    // The transaction lives inside zulassungIntern and has ended by now, so held-back messages can
    // be shown. The steps below run after a failure too, which takes back the access setting and
    // the Automatic flag set for the calculation.
    offeneMeldungenZeigen();
    zeilenNeuOeffnen();
    ZugriffSetzen(true, true);
    Automatic = false;
    return ok;
}

bool TSchuelerAbiFaecher::zulassungIntern(qint64 s_id, const QString &PrfOrdnung)
{
    const QList<QVariantMap> zeilen = zeilenLesen();
    bool markiert = false;
    for (const QVariantMap &z : zeilen)
        for (const char *s : abiBQPhase) {
            const QString r = abiBText(z, QStringLiteral("R") + QLatin1String(s));
            // One mark other than empty or "-" in any row is enough to go on.
            markiert = markiert || (!r.isEmpty() && r != QLatin1String("-"));
        }
    if (!markiert) {
        if (meldungenErlaubt())
            util::MessageDialog(QStringLiteral("Es sind keine für die Zulassung relevanten Kurse markiert"),
                                util::mtError, util::mbOK);
        return false;
    }
    fPrfOrdnung = PrfOrdnung;
    ZugriffSetzen(false, false);
    QString liste;
    // The result is ignored on purpose: without this rule the list stays empty and no subject
    // number is found in it below.
    regelSuchen(QStringLiteral("ABI"), {}, QStringLiteral("AbiFInZulBer"), liste);
    const QStringList token = liste.split(QLatin1Char(';'));
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
    const bool bk = sf == sfBK || sf == sfSB;

    Automatic = true;
    AbiBTransaktion t(verbindung());
    for (const QVariantMap &z : zeilen) {
        const int n = abiBGanzzahl(abiBText(z, "AbiFach"));
        const QString gruppe = abiBGruppe(z);
        // For the admission value, points count if the mark is "+" or "R", or if the rule list
        // holds the subject number at its own position. With the list "1;2;;4", subject 4 counts
        // unmarked, while subject 3 meets an empty entry and gives 0. Just the 13_2 call passes
        // the subject number; the other calls pass 0, so there the mark alone decides. With
        // `zulassung` false the points are taken as they are.
        auto punkte = [&](const QString &suffix, bool zulassung, int nr) {
            if (zulassung) {
                const QString mark = abiBText(z, QStringLiteral("R") + suffix);
                if (mark != QLatin1String("+") && mark != QLatin1String("R"))
                    if (nr < 1 || token.value(nr - 1).trimmed() != QString::number(nr))
                        return 0;
            }
            return abiBGanzzahl(abiBText(z, QStringLiteral("P") + suffix));
        };
        QVariant zulassung, durchschnitt;
        QString text;
        if (regelSuchen(QStringLiteral("ABI"), gruppe, QStringLiteral("ZulBer"), text)) {
            double w = 0;
            // Other school forms pass 0, so the rule gets five arguments in either case.
            const double fa = bk ? punkte(QStringLiteral("_FA"), false, 0) : 0;
            if (!regelRechnen(text, QStringLiteral("ZulBer"),
                              {double(punkte(QStringLiteral("12_1"), true, 0)),
                               double(punkte(QStringLiteral("12_2"), true, 0)),
                               double(punkte(QStringLiteral("13_1"), true, 0)),
                               double(punkte(QStringLiteral("13_2"), true, n)), fa},
                              w))
                return false;
            // A result that RegelPositiv rejects, or a missing rule, leaves the variant invalid,
            // and the column is written as NULL.
            if (RegelPositiv(w))
                zulassung = RegelGerundet(w);
        }
        if (regelSuchen(QStringLiteral("ABI"), gruppe, QStringLiteral("DSBer"), text)) {
            double w = 0;
            if (!regelRechnen(text, QStringLiteral("DSBer"),
                              {double(punkte(QStringLiteral("12_1"), false, 0)),
                               double(punkte(QStringLiteral("12_2"), false, 0)),
                               double(punkte(QStringLiteral("13_1"), false, 0)),
                               double(punkte(QStringLiteral("13_2"), false, 0))},
                              w))
                return false;
            durchschnitt = w;
        }
        // New admission values make everything built on them stale, so exam, intermediate and
        // final results are cleared and the three oral exam marks go back to "-". The later stages
        // refuse to run until the exam results are entered again.
        if (!ausfuehren(
                QStringLiteral("UPDATE SchuelerAbiFaecher SET Zulassung=?, Durchschnitt=?, AbiErgebnis=NULL, "
                               "AbiPruefErgebnis=NULL, Zwischenstand=NULL, MdlPruefErgebnis=NULL, "
                               "MdlPruefFolge=NULL, MdlPflichtPruefung=?, MdlFreiwPruefung=?, "
                               "MdlBestPruefung=? WHERE ID=?"),
                {zulassung, durchschnitt, QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"),
                 z.value(QStringLiteral("id"))})) {
            fehlerMelden(verbindung()->lastErrorText());
            return false;
        }
    }
    // Runs after the loop but changes no rows; it refreshes the counters from the mark and points
    // columns.
    DefiziteZaehlen();
    if (!t.commit()) {
        fehlerMelden(verbindung()->lastErrorText());
        return false;
    }
    Q_UNUSED(s_id);
    return true;
}

void TSchuelerAbiFaecher::DefiziteZaehlen()
{
    fAnzZulLK = fAnzZulGK = fAnzDefLK = fAnzDefGK = 0;
    // Counters stop at 255 instead of wrapping round to 0.
    auto plus = [](quint8 &n) {
        if (n < 255)
            ++n;
    };
    for (const QVariantMap &z : zeilenLesen()) {
        QString text;
        // A subject without its own rule row counts nothing.
        if (!regelSuchen(QStringLiteral("ABI"), abiBGruppe(z), QStringLiteral("JG_DefizitBer"), text))
            continue;
        const QString fach = abiBText(z, "AbiFach");
        const bool lk = fach == QLatin1String("1") || fach == QLatin1String("2");
        // This rule text is not a formula but a list of column suffixes: "12_1; 12_2" makes the
        // loop read R12_1 with P12_1, then R12_2 with P12_2.
        for (const QString &roh : text.split(QLatin1Char(';'))) {
            const QString suffix = roh.trimmed();
            if (suffix.isEmpty())
                continue;
            const QString mark = abiBText(z, QStringLiteral("R") + suffix);
            const QString p = abiBText(z, QStringLiteral("P") + suffix);
            // Counts marked entries that have a points text. The list of subject numbers used for
            // the admission value plays no part here.
            if ((mark != QLatin1String("+") && mark != QLatin1String("R")) || p.isEmpty())
                continue;
            plus(lk ? fAnzZulLK : fAnzZulGK);
            bool zahl = false;
            const int n = p.toInt(&zahl);
            // Up to 4 points is a deficit, 5 is not. An entry that is not an integer counts as a
            // deficit as well.
            if (!zahl || n <= 4)
                plus(lk ? fAnzDefLK : fAnzDefGK);
        }
    }
}

bool TSchuelerAbiFaecher::PruefungsergebnisseVollstaendig()
{
    // fBLL must be up to date before this call, because it decides whether exactly 5 or exactly 4
    // subjects are expected. Rows without an AbiFach entry are ignored; one with an entry but no
    // exam result ends the test at once.
    int anzahl = 0;
    for (const QVariantMap &z : zeilenLesen()) {
        if (abiBText(z, "AbiFach").isEmpty())
            continue;
        if (abiBText(z, "AbiPruefErgebnis").isEmpty())
            return false;
        ++anzahl;
    }
    return anzahl == (fBLL ? 5 : 4);
}

bool TSchuelerAbiFaecher::HatBesondereLernleistung(qint64 schuelerID)
{
    db::Connection *c = verbindung();
    // A row with Fach_ID -1 is what marks the special case. No such row gives an invalid value and
    // therefore false, as does a missing connection.
    return c &&
           c->scalar(QStringLiteral(
                         "SELECT Schueler_ID FROM SchuelerAbiFaecher WHERE Schueler_ID=? AND Fach_ID=-1"),
                     {schuelerID})
               .isValid();
}

// --- intermediate result and oral exams

bool TSchuelerAbiFaecher::ZwischenstandFaecherBerechnen(qint64 s_id, const QString &PrfOrdnung)
{
    m_regelFehler.clear();
    if (!regelnHolen())
        return false;
    Lese_Daten(s_id);
    setGeladeneID(s_id);
    if (!ZustandPruefen())
        return false;
    fPrfOrdnung = PrfOrdnung;
    // Set before the completeness test, which expects one more subject when this is true.
    fBLL = HatBesondereLernleistung(s_id);
    if (!PruefungsergebnisseVollstaendig()) {
        util::MessageDialog(
            fBLL ? QStringLiteral("PrüfungsNoten unvollständig (Hinweis: ein Fach ist als besondere "
                                  "Lernleistung eingetragen)")
                 : QStringLiteral("PrüfungsNoten unvollständig"),
            util::mtError, util::mbOK);
        return false;
    }
    ZugriffSetzen(false, false);
    Automatic = true;
    bool ok = false;
    {
        // The inner block ends the transaction before the messages are shown and the rows are
        // reopened. If the calculation fails, commit is never reached.
        AbiBTransaktion t(verbindung());
        ok = zwischenstandIntern(s_id, PrfOrdnung) && t.commit();
    }
    offeneMeldungenZeigen();
    zeilenNeuOeffnen();
    ZugriffSetzen(true, false);
    Automatic = false;
    return ok;
}

bool TSchuelerAbiFaecher::zwischenstandIntern(qint64, const QString &)
{
    const QString familie = fBLL ? QStringLiteral("BLL") : QStringLiteral("ABI");
    double gesamt = 0;
    for (const QVariantMap &z : zeilenLesen()) {
        const QString fach = abiBText(z, "AbiFach");
        if (fach.isEmpty())
            continue;
        QString text;
        if (!regelSuchen(familie, fach, QStringLiteral("ZwStand"), text))
            continue; // the row stays as it is
        double zw = 0;
        if (!regelRechnen(text, QStringLiteral("ZwStand"),
                          {abiBZahl(z, "AbiPruefErgebnis", 0), abiBZahl(z, "P13_2", 0)}, zw))
            return false;
        // The sum takes the unrounded value, while the row and the oral exam rule get the rounded
        // one. Rows skipped for lack of a rule add nothing to the sum.
        gesamt += zw;
        const int zr = RegelGerundet(zw);
        bool ok;
        // Searched without a condition, so the first rule for this subject applies whether or not
        // fBLL is set. Any result other than 0 makes the oral exam mandatory; without a rule the
        // existing mark is left alone.
        if (regelSuchen({}, fach, QStringLiteral("MdlPrf"), text)) {
            double m = 0;
            if (!regelRechnen(
                    text, QStringLiteral("MdlPrf"),
                    {abiBZahl(z, "Durchschnitt", 0), abiBZahl(z, "AbiPruefErgebnis", 0), double(zr)}, m))
                return false;
            ok = ausfuehren(
                QStringLiteral("UPDATE SchuelerAbiFaecher SET Zwischenstand=?, MdlPflichtPruefung=? "
                               "WHERE ID=?"),
                {zr, m != 0 ? QStringLiteral("+") : QStringLiteral("-"), z.value(QStringLiteral("id"))});
        } else {
            ok = ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET Zwischenstand=? WHERE ID=?"),
                            {zr, z.value(QStringLiteral("id"))});
        }
        if (!ok) {
            fehlerMelden(verbindung()->lastErrorText());
            return false;
        }
    }
    // Reads the rows again within the same transaction and so works on the intermediate results
    // just written.
    return muendlicheIntern(gesamt);
}

void TSchuelerAbiFaecher::MuendlichePruefungenFestlegen(double gesamt)
{
    // This method does not set fPrfOrdnung; the rule search relies on the value an earlier stage
    // left there.
    m_regelFehler.clear();
    if (!regelnHolen())
        return;
    {
        AbiBTransaktion t(verbindung());
        if (muendlicheIntern(gesamt))
            t.commit();
    }
    offeneMeldungenZeigen();
    zeilenNeuOeffnen();
}

bool TSchuelerAbiFaecher::muendlicheIntern(double gesamt)
{
    // Indexed by subject number 1 to 4; element 0 is unused. Subjects without a row stay at 0 and
    // so fall below the limit further down.
    double zn[5] = {0, 0, 0, 0, 0};
    for (const QVariantMap &z : zeilenLesen()) {
        const int n = abiBGanzzahl(abiBText(z, "AbiFach"));
        const QString fach = abiBText(z, "AbiFach");
        // The text must be the plain number: "B" converts to 0 and is dropped, and "01" fails the
        // comparison.
        if (n < 1 || n > 4 || fach != QString::number(n))
            continue;
        zn[n] = abiBZahl(z, "Zwischenstand", 0);
        // Subject 4 contributes its points to the limits below but gets no oral exam from this
        // rule.
        if (n > 3)
            continue;
        QString text;
        if (!regelSuchen(QStringLiteral("ABI"), fach, QStringLiteral("MdlPrf"), text))
            continue;
        double m = 0;
        if (!regelRechnen(text, QStringLiteral("MdlPrf"),
                          {abiBZahl(z, "Durchschnitt", 0), abiBZahl(z, "AbiPruefErgebnis", 0),
                           abiBZahl(z, "Zwischenstand", 0)},
                          m))
            return false;
        // A mandatory exam replaces the two other kinds, so their marks are reset in the same
        // statement. bestehenIntern then passes over the row.
        if (RegelPositiv(m) &&
            !ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlFreiwPruefung=?, MdlBestPruefung=?, "
                                       "MdlPflichtPruefung=? WHERE ID=?"),
                        {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("+"),
                         z.value(QStringLiteral("id"))}))
            return false;
    }
    int ueber24 = 0;
    for (int i = 1; i <= 4; ++i)
        if (zn[i] > 24)
            ++ueber24;
    // Further exams are needed unless the sum is at least 100, subject 1 or 2 is above 24, and at
    // least two of the four subjects are above 24. Sum 105 with 25, 20, 20, 30 passes; with 24 in
    // place of 25 neither of the first two is above 24, so bestehenIntern runs. NaN is tested by
    // itself because comparing it with 100 is false.
    if (gesamt < 100 || std::isnan(gesamt) || !(zn[1] > 24 || zn[2] > 24) || ueber24 < 2)
        return bestehenIntern();
    return true;
}

void TSchuelerAbiFaecher::BestehenspruefungenSetzen()
{
    {
        // bestehenIntern evaluates no rules, so nothing has to be loaded first.
        AbiBTransaktion t(verbindung());
        if (bestehenIntern())
            t.commit();
    }
    offeneMeldungenZeigen();
    zeilenNeuOeffnen();
}

bool TSchuelerAbiFaecher::bestehenIntern()
{
    for (const QVariantMap &z : zeilenLesen()) {
        const QString fach = abiBText(z, "AbiFach");
        if (fach != QLatin1String("1") && fach != QLatin1String("2") && fach != QLatin1String("3"))
            continue;
        // Subjects 1 to 3 that already carry a mandatory or a passing exam are left unchanged, so
        // running this again adds nothing to them.
        if (abiBIstJa(z, "MdlPflichtPruefung") || abiBIstJa(z, "MdlBestPruefung"))
            continue;
        const QVariant id = z.value(QStringLiteral("id"));
        if (!ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlBestPruefung=? WHERE ID=?"),
                        {QStringLiteral("+"), id}))
            return false;
        // The voluntary mark is removed just on the row under test, whose ID
        // MdlPruefungenAuswirkungenTesten keeps in fActID. Other rows may carry both marks.
        if (id.toLongLong() == fActID && abiBIstJa(z, "MdlFreiwPruefung") &&
            !ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlFreiwPruefung=? WHERE ID=?"),
                        {QStringLiteral("-"), id}))
            return false;
    }
    return true;
}

// --- what the oral exams can do

void TSchuelerAbiFaecher::MdlPruefungenAuswirkungenTesten(bool nur_MAP)
{
    db::Query *q = Datenquelle();
    // Taken before anything reopens the query, since the current row is the one whose voluntary
    // exam is being tested. Without a row it is -1.
    fActID =
        q && q->isActive() && !q->isEmpty() ? q->fieldByName(QStringLiteral("ID"))->value().toLongLong() : -1;
    const qint64 merkeID = fActID;
    // The calculations called below switch Automatic on and off, so the caller's value is saved
    // here and put back at the end.
    const bool automatisch = Automatic;
    fAutoCheck = true;
    m_regelFehler.clear();
    bool frage = false;
    qint64 frageID = 0;
    {
        AbiBSanduhr sanduhr;
        AbiBTransaktion t(verbindung());
        // If the test or its commit fails, its marks were not stored, so there is nothing to ask
        // about.
        if (!auswirkungenIntern(nur_MAP, frage, frageID) || !t.commit())
            frage = false;
    }
    offeneMeldungenZeigen();
    zeilenNeuOeffnen(merkeID);
    // Asked only after the test's writes are committed.
    if (frage && util::MessageDialog(
                     QStringLiteral("Durch die freiwillige mündliche Prüfung ist das Bestehen des Abiturs "
                                    "gefährdet.Es müssen daher weitere mündliche Prüfungen angesetzt werden. "
                                    "Ist das so gewünscht?"),
                     util::mtConfirmation, util::mbYesNo) == util::mrYes) {
        // Yes: the tested subject gets its voluntary mark back in place of the passing exam, while
        // the exams set for the other subjects stay. Both updates are committed together or not at
        // all.
        AbiBTransaktion t(verbindung());
        if (ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlBestPruefung=? WHERE ID=?"),
                       {QStringLiteral("-"), frageID}) &&
            ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlFreiwPruefung=? WHERE ID=?"),
                       {QStringLiteral("+"), frageID}))
            t.commit();
    } else if (frage) {
        bool ok = false;
        {
            // No: all passing exams of the student are withdrawn and the intermediate results
            // recalculated. The inner block ends this transaction first, so that the recalculation
            // opens its own and can show its messages.
            AbiBTransaktion t(verbindung());
            ok = ausfuehren(
                     QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlBestPruefung=? WHERE Schueler_ID=?"),
                     {QStringLiteral("-"), GeladeneID()}) &&
                 t.commit();
        }
        if (ok)
            ZwischenstandFaecherBerechnen(GeladeneID(), fPrfOrdnung);
    }
    Automatic = automatisch;
    zeilenNeuOeffnen(merkeID);
    fAutoCheck = false;
    fActID = -1;
}

bool TSchuelerAbiFaecher::auswirkungenIntern(bool nur_MAP, bool &frage, qint64 &frageID)
{
    // Plays through the worst case: oral exams in the subjects other than 4 are entered with 0
    // points, the final result is calculated, and muendlicheIntern decides on that basis which
    // further exams are needed. The trial values are taken back afterwards, but the exam marks it
    // set remain. `frage` is raised when the user has to decide.
    frage = false;
    auto mitNummer = [](const QVariantMap &z) {
        const QString f = abiBText(z, "AbiFach");
        return !f.isEmpty() && f != QLatin1String("B");
    };
    double vorher = 0;
    QHash<qint64, QVariant> zwischenstand;
    bool trifft = false;
    QList<QVariant> muendlich;
    for (const QVariantMap &z : zeilenLesen()) {
        if (!mitNummer(z))
            continue;
        vorher += abiBZahl(z, "AbiErgebnis", 0);
        const int n = abiBGanzzahl(abiBText(z, "AbiFach"));
        // Kept by row ID, because the trial overwrites these intermediate results.
        if (n < 4)
            zwischenstand.insert(z.value(QStringLiteral("id")).toLongLong(),
                                 z.value(QStringLiteral("zwischenstand")));
        // With nur_MAP just mandatory exams start the test; otherwise any of the three kinds does.
        const bool gilt = nur_MAP ? abiBIstJa(z, "MdlPflichtPruefung")
                                  : abiBIstJa(z, "MdlPflichtPruefung") || abiBIstJa(z, "MdlBestPruefung") ||
                                        abiBIstJa(z, "MdlFreiwPruefung");
        if (gilt) {
            trifft = true;
            // An exam in subject 4 triggers the test but is not set to 0 points.
            if (n != 4)
                muendlich << z.value(QStringLiteral("id"));
        }
    }
    // With no matching oral exam there is nothing to try out; this counts as success and writes
    // nothing.
    if (!trifft)
        return true;
    for (const QVariant &id : std::as_const(muendlich))
        if (!ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET MdlPruefErgebnis=? WHERE ID=?"),
                        {0, id}))
            return false;
    if (!endstandIntern(GeladeneID(), fPrfOrdnung))
        return false;
    ZugriffSetzen(false, false);
    double summe = 0;
    // Read again, as endstandIntern has just written new results with SQL. They are copied into
    // the intermediate column because muendlicheIntern takes its points from there.
    for (const QVariantMap &z : zeilenLesen()) {
        if (!mitNummer(z))
            continue;
        summe += abiBZahl(z, "AbiErgebnis", 0);
        if (!ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET Zwischenstand=? WHERE ID=?"),
                        {z.value(QStringLiteral("abiergebnis")), z.value(QStringLiteral("id"))}))
            return false;
    }
    if (!muendlicheIntern(summe))
        return false;
    double nachher = 0;
    for (const QVariantMap &z : zeilenLesen()) {
        if (!mitNummer(z))
            continue;
        // muendlicheIntern changes exam marks but not AbiErgebnis, so this adds up the worst-case
        // results.
        nachher += abiBZahl(z, "AbiErgebnis", 0);
        const qint64 id = z.value(QStringLiteral("id")).toLongLong();
        // Puts the saved intermediate result back and removes the trial 0, so the oral result is
        // open again.
        if (zwischenstand.contains(id) &&
            !ausfuehren(
                QStringLiteral(
                    "UPDATE SchuelerAbiFaecher SET Zwischenstand=?, MdlPruefErgebnis=NULL WHERE ID=?"),
                {zwischenstand.value(id), id}))
            return false;
    }
    for (const QVariantMap &z : zeilenLesen())
        if (z.value(QStringLiteral("id")).toLongLong() == fActID && abiBIstJa(z, "MdlBestPruefung") &&
            vorher >= 100 && nachher < 100) {
            frage = true;
            frageID = fActID;
        }
    return true;
}

// --- final result

bool TSchuelerAbiFaecher::EndstandBerechnen(qint64 s_id, const QString &PrfOrdnung)
{
    if (PrfOrdnung.isEmpty())
        return false;
    m_regelFehler.clear();
    Lese_Daten(s_id);
    setGeladeneID(s_id);
    if (!ZustandPruefen() || !regelnHolen())
        return false;
    bool ok = false;
    {
        // The checks inside endstandIntern report through fehlerMelden; as the transaction is
        // open, their messages wait until this block has ended.
        AbiBTransaktion t(verbindung());
        ok = endstandIntern(s_id, PrfOrdnung) && t.commit();
    }
    offeneMeldungenZeigen();
    zeilenNeuOeffnen();
    if (ok)
        ZugriffSetzen(true, true);
    Automatic = false;
    return ok;
}

bool TSchuelerAbiFaecher::endstandIntern(qint64 s_id, const QString &PrfOrdnung)
{
    fBLL = HatBesondereLernleistung(s_id);
    if (!PruefungsergebnisseVollstaendig()) {
        fehlerMelden(QStringLiteral("PrüfungsNoten unvollständig"));
        return false;
    }
    const QList<QVariantMap> zeilen = zeilenLesen();
    // Skipped in automatic mode. Otherwise each subject with an oral exam mark needs an oral
    // result; an entered 0 is enough, an empty one is not.
    if (!Automatic) {
        for (const QVariantMap &z : zeilen) {
            if (abiBText(z, "AbiFach").isEmpty())
                continue;
            const bool muendlich = abiBIstJa(z, "MdlPflichtPruefung") || abiBIstJa(z, "MdlBestPruefung") ||
                                   abiBIstJa(z, "MdlFreiwPruefung");
            if (muendlich && abiBText(z, "MdlPruefErgebnis").isEmpty()) {
                fehlerMelden(QStringLiteral("Mündl. PrüfungsNoten unvollständig"));
                return false;
            }
        }
    }
    // The results are written with SQL, not posted through the rows: the lock is checked here.
    TSchueler *schueler = Schueler() ? Schueler() : AktSchueler;
    // The lock is read from the database for s_id, not from the student object, which supplies
    // just the total-deletion exemption. AktSchueler steps in when no owner is found.
    if (!(schueler && schueler->LoescheTotal) &&
        verbindung()->scalar(QStringLiteral("SELECT Gesperrt FROM Schueler WHERE ID=?"), {s_id}).toString() ==
            QLatin1String("+")) {
        fehlerMelden(QStringLiteral("Die Bearbeitung ist nicht möglich, der Schüler ist gesperrt"));
        return false;
    }
    const QString familie = fBLL ? QStringLiteral("BLL") : QStringLiteral("ABI");
    fPrfOrdnung = PrfOrdnung;
    // Set after the checks, because the test for missing oral results above depends on the
    // caller's value. The callers reset it.
    Automatic = true;
    ZugriffSetzen(false, false);
    for (const QVariantMap &z : zeilen) {
        const QString fach = abiBText(z, "AbiFach");
        QString text;
        if (fach.isEmpty() || !regelSuchen(familie, fach, QStringLiteral("GesErg"), text))
            continue;
        double w = 0;
        if (!regelRechnen(text, QStringLiteral("GesErg"),
                          {abiBZahl(z, "Zwischenstand", 0), abiBZahl(z, "MdlPruefErgebnis", -1),
                           abiBZahl(z, "P13_2", 0), abiBZahl(z, "AbiPruefErgebnis", 0)},
                          w))
            return false;
        // The result is stored rounded. Subjects without a matching rule were skipped above and
        // keep their previous AbiErgebnis.
        if (!ausfuehren(QStringLiteral("UPDATE SchuelerAbiFaecher SET AbiErgebnis=? WHERE ID=?"),
                        {RegelGerundet(w), z.value(QStringLiteral("id"))}))
            return false;
    }
    return true;
}
