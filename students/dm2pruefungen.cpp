// The examination rows: texts, the statements of the technical-college rows and the checks of
// the vocational exam subjects.

#include <array>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/util/messagedialog.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"

namespace {

// A column missing from the field list gives an invalid QVariant, which later reads as an empty
// text or 0, so callers need no check of their own.
QVariant dm2pWert(db::Dataset &d, const QString &name)
{
    const db::Field *f = d.findField(name);
    return f ? f->value() : QVariant();
}

QString dm2pText(db::Dataset &d, const char *name)
{
    return dm2pWert(d, QString::fromLatin1(name)).toString();
}

void dm2pSetze(db::Dataset &d, const QString &name, const QVariant &value)
{
    if (db::Field *f = d.findField(name))
        f->setValue(value);
}

// "+" gives Ja and "-" gives Nein; other marks, the empty one included, give an empty text. "R"
// counts only with mitRuecktritt, which just the Zugelassen column asks for.
QString dm2pJaNein(const QString &s, bool mitRuecktritt = false)
{
    if (s == QLatin1String("+"))
        return QStringLiteral("Ja");
    if (s == QLatin1String("-"))
        return QStringLiteral("Nein");
    if (mitRuecktritt && s == QLatin1String("R"))
        return QStringLiteral("Freiw. Rücktritt");
    return {};
}

// Points of a term, in square brackets when the term's mark is "/".
QVariant dm2pPunkte(const QVariant &p, const QVariant &marke)
{
    // The mark is tested before null, so a term marked "/" without points shows "[]", while one
    // without the mark stays null. 11 points show as "11" or "[11]".
    if (marke.toString() == QLatin1String("/"))
        return QStringLiteral("[") + p.toString() + QStringLiteral("]");
    return p.isNull() ? QVariant() : QVariant(p.toString());
}

// A shown points column and the points and mark it is made of, by their names.
struct PunkteSpalte
{
    QString anzeige, punkte, marke;
};

// The subject rows' calculation runs for every row of each student's open: the names are made
// once, the fields found once per field list (a list made anew has a new stamp).
struct PunkteSpalten
{
    QList<PunkteSpalte> namen;
    quint64 stamp = 0;
    QList<std::array<db::Field *, 3>> felder;

    PunkteSpalten(std::initializer_list<const char *> terme, const char *anzeige, const char *punkte,
                  const char *marke)
    {
        // Each term is appended to the three prefixes: "12_1" with PS, P and R names the columns
        // PS12_1, P12_1 and R12_1.
        for (const char *t : terme) {
            const QString term = QString::fromLatin1(t);
            namen.append({QString::fromLatin1(anzeige) + term, QString::fromLatin1(punkte) + term,
                          QString::fromLatin1(marke) + term});
        }
    }

    void setzen(db::Dataset &d)
    {
        // The cached pointers belong to one field list and are stale once the query builds
        // another, so the stamp has to be compared before they are used. The size test covers the
        // first call, when felder is still empty whatever the stamp says.
        if (stamp != d.fieldsStamp() || felder.size() != namen.size()) {
            felder.clear();
            for (const PunkteSpalte &n : std::as_const(namen))
                felder.append({d.findField(n.anzeige), d.findField(n.punkte), d.findField(n.marke)});
            stamp = d.fieldsStamp();
        }
        // Entries are null where findField knew no such column: without the display column the
        // term is skipped, without points or mark an empty value is passed on.
        for (const auto &[anzeige, punkte, marke] : std::as_const(felder))
            if (anzeige)
                anzeige->setValue(
                    dm2pPunkte(punkte ? punkte->value() : QVariant(), marke ? marke->value() : QVariant()));
    }
};

// Fills Jahr and Abschnitt by looking up the row's Schuljahresabschnitts_ID in the list DM1 holds.
// Without DM1, the ID or an open list both columns are left as they are.
void dm2pJahrAbschnitt(db::Dataset &d)
{
    if (!DM1)
        return;
    const QVariant sja = dm2pWert(d, QStringLiteral("Schuljahresabschnitts_ID"));
    if (sja.isNull() || !sja.isValid() || !DM1->qrySchuljahresabschnitte->isActive())
        return;
    dm2pSetze(d, QStringLiteral("Jahr"),
              DM1->byKey(DM1->qrySchuljahresabschnitte, QStringLiteral("ID"), sja, QStringLiteral("Jahr")));
    dm2pSetze(
        d, QStringLiteral("Abschnitt"),
        DM1->byKey(DM1->qrySchuljahresabschnitte, QStringLiteral("ID"), sja, QStringLiteral("Abschnitt")));
}

// Binds a handler to a data field now and whenever the query makes its fields again.
void dm2pFeldHandler(TDMQuery *q, const char *name, db::Field::Handler handler)
{
    const QString feld = QString::fromLatin1(name);
    auto bind = [feld, handler](TDMQuery &query) {
        if (db::Field *f = query.findField(feld))
            f->onChange = handler;
    };
    bind(*q);
    // The handler sits on the field object and would be lost with it, so it is bound again after
    // each rebuild. The earlier hook is kept and run first: the four exam columns below all
    // register on the same query, and replacing the hook would leave only the last one bound.
    q->afterFieldsCreated = [prev = q->afterFieldsCreated, bind](TDMQuery &query) {
        if (prev)
            prev(query);
        bind(query);
    };
}

bool dm2pIstBK()
{
    const QString sf = DM1 ? DM1->eigeneSchulform() : QString();
    return sf == QLatin1String("BK") || sf == QLatin1String("SB");
}

bool dm2pGesetzt(db::Dataset &d, const char *name)
{
    return !dm2pText(d, name).isEmpty();
}

// A hidden column counts as filled.
bool dm2pSichtbarLeer(db::Dataset &d, const char *name)
{
    const db::Field *f = d.findField(QString::fromLatin1(name));
    return f && f->isVisible() && f->asString().isEmpty();
}

// Ends the running handler: cancel() has to come first, since nothing after abort() is reached.
// Callers rely on [[noreturn]] and have no return of their own. An empty fehler skips the dialog,
// for a user who has just answered one.
[[noreturn]] void dm2pAbbrechen(db::Dataset &d, const QString &fehler = {})
{
    if (!fehler.isEmpty())
        util::MessageDialog(fehler, util::mtError, util::mbOK);
    d.cancel();
    db::Dataset::abort();
}

// With BK or SB only Vornote is demanded, elsewhere NoteSchriftlich too. The first failure ends
// the handler, so at most one message appears.
void dm2pVornotePruefen(db::Dataset &d)
{
    if (dm2pSichtbarLeer(d, "Vornote"))
        dm2pAbbrechen(d, QStringLiteral("Keine Vornote eingetragen"));
    if (!dm2pIstBK() && dm2pSichtbarLeer(d, "NoteSchriftlich"))
        dm2pAbbrechen(d, QStringLiteral("Keine Schriftliche Note eingetragen"));
}

// Only the first character counts: "2+" and "2-" both give 2. An empty text or one starting with a
// letter gives 0, which the caller treats as no comparable grade.
int dm2pZiffer(const QString &note)
{
    return note.isEmpty() || !note.front().isDigit() ? 0 : note.front().digitValue();
}

// This one list feeds the columns, parameters and assignments in FHRStatementsSetzen, so a name
// added here reaches INSERT and UPDATE together. It serves as column and as parameter name.
const char *const kFhrSpalten[] = {
    "ID",         "Schueler_ID", "FHRErreicht", "Note",       "GesamtPunktzahl", "SummeGK",    "SummeLK",
    "SummenOK",   "AnzRelLK",    "AnzRelGK",    "AnzRelOK",   "AnzDefLK",        "AnzDefGK",   "AnzDefOK",
    "JSII_2_1",   "JSII_2_1_W",  "JSII_2_2",    "JSII_2_2_W", "JSII_3_1",        "JSII_3_1_W", "JSII_3_2",
    "JSII_3_2_W", "ASII_2_1",    "ASII_2_2",    "ASII_2_1_W", "ASII_2_2_W",      "ASII_3_1",   "ASII_3_2",
    "ASII_3_1_W", "ASII_3_2_W",  "WSII_2_1",    "WSII_2_2",   "WSII_2_1_W",      "WSII_2_2_W", "WSII_3_1",
    "WSII_3_2",   "WSII_3_1_W",  "WSII_3_2_W"};

} // namespace

// Builds the three write statements of qrySchuelerFHR from kFhrSpalten. The beforeOpen handler
// runs it ahead of each open, so the database format known at that moment decides the spelling.
void TDM2::FHRStatementsSetzen()
{
    QString format = TessilSettings ? TessilSettings->FDBFormat : QString();
    if (format.isEmpty() && MtnUser)
        format = MtnUser->DBFormat();
    const bool klammern = format == QLatin1String("MSACCESS") || format == QLatin1String("MSSQL");
    QStringList spalten, werte, zuweisungen;
    for (const char *c : kFhrSpalten) {
        const QString name = QString::fromLatin1(c);
        // Only the column gets the brackets; the parameter stays plain, so for MSSQL the
        // assignment reads [Note] = :Note.
        const QString spalte = klammern && name == QLatin1String("Note") ? QStringLiteral("[Note]") : name;
        spalten << spalte;
        werte << QStringLiteral(":") + name;
        // ID and Schueler_ID are inserted but left out of the UPDATE, so a saved row keeps its key
        // and its student.
        if (name != QLatin1String("ID") && name != QLatin1String("Schueler_ID"))
            zuweisungen << spalte + QStringLiteral(" = :") + name;
    }
    qrySchuelerFHR->setInsertSql(
        QStringLiteral("INSERT INTO SchuelerFHR (%1) VALUES (%2)")
            .arg(spalten.join(QStringLiteral(", ")), werte.join(QStringLiteral(", "))));
    qrySchuelerFHR->setModifySql(QStringLiteral("UPDATE SchuelerFHR SET %1 WHERE ID = :Old_ID")
                                     .arg(zuweisungen.join(QStringLiteral(", "))));
    qrySchuelerFHR->setDeleteSql(QStringLiteral("DELETE FROM SchuelerFHR WHERE ID = :Old_ID"));
}

void TDM2::bindExamHandlers()
{
    qrySchuelerAbitur->onCalcFields = [](db::Dataset &d) {
        dm2pSetze(d, QStringLiteral("PruefungBestandenText"), dm2pJaNein(dm2pText(d, "PruefungBestanden")));
        dm2pSetze(d, QStringLiteral("ZugelassenText"), dm2pJaNein(dm2pText(d, "Zugelassen"), true));
        dm2pJahrAbschnitt(d);
    };
    qrySchuelerAbiFaecher->onCalcFields = [](db::Dataset &d) {
        static PunkteSpalten spalten({"12_1", "12_2", "13_1", "13_2"}, "PS", "P", "R");
        spalten.setzen(d);
    };
    qrySchuelerFHR->beforeOpen = [this](db::Dataset &) { FHRStatementsSetzen(); };
    qrySchuelerFHR->onCalcFields = [](db::Dataset &d) {
        dm2pSetze(d, QStringLiteral("FHRErreichtText"), dm2pJaNein(dm2pText(d, "FHRErreicht")));
    };
    qrySchuelerFHRFaecher->onCalcFields = [](db::Dataset &d) {
        static PunkteSpalten spalten({"2_1", "2_2", "2_1_W", "2_2_W", "3_1", "3_2", "3_1_W", "3_2_W"},
                                     "CPSII_", "PSII_", "RSII_");
        spalten.setzen(d);
    };
    qrySchuelerBKAbschluss->onCalcFields = [](db::Dataset &d) {
        dm2pSetze(d, QStringLiteral("ZulassungText"), dm2pJaNein(dm2pText(d, "Zulassung")));
        dm2pSetze(d, QStringLiteral("BestandenText"), dm2pJaNein(dm2pText(d, "Bestanden")));
        dm2pJahrAbschnitt(d);
    };

    // --- vocational exam subjects
    dm2pFeldHandler(qrySchuelerBKFaecher, "NoteSchriftlich", [](db::Field &f) {
        db::Dataset &d = *f.dataset();
        // An emptied grade needs no check; this also ends a renewed call, should f.clear() below
        // set one off.
        if (f.asString().isEmpty())
            return;
        if (dm2pText(d, "FachSchriftlich") != QLatin1String("+") &&
            dm2pText(d, "FachSchriftlichBA") != QLatin1String("+")) {
            util::MessageDialog(QStringLiteral("Kein Schriftliches Fach"), util::mtError, util::mbOK);
            f.clear();
        }
    });
    dm2pFeldHandler(qrySchuelerBKFaecher, "NoteMuendlich", [](db::Field &f) {
        db::Dataset &d = *f.dataset();
        if (f.asString().isEmpty())
            return;
        // Either kind of oral exam will do. A refused grade is only cleared and the rest of the
        // edit stays, while the two handlers below cancel it.
        if (dm2pText(d, "MdlPruefung") != QLatin1String("+") &&
            dm2pText(d, "MdlPruefungFW") != QLatin1String("+")) {
            util::MessageDialog(QStringLiteral("Keine mündliche Prüfung Aktiviert"), util::mtError,
                                util::mbOK);
            f.clear();
        }
    });
    dm2pFeldHandler(qrySchuelerBKFaecher, "MdlPruefung", [](db::Field &f) {
        db::Dataset &d = *f.dataset();
        const QString neu = f.asString();
        // "-" takes the exam away and needs no conditions; with the controls disabled the checks
        // are skipped, so no dialog appears.
        if (d.controlsDisabled() || neu == QLatin1String("-"))
            return;
        dm2pVornotePruefen(d);
        if (neu != QLatin1String("+"))
            return;
        if (dm2pText(d, "FachSchriftlich") != QLatin1String("+") &&
            dm2pText(d, "FachSchriftlichBA") != QLatin1String("+"))
            dm2pAbbrechen(d, QStringLiteral("Kein Schriftliches Fach"));
        // The two oral exams exclude each other: setting the compulsory one takes back the
        // voluntary one, whereas the handler below refuses the voluntary one while the compulsory
        // one stands. The "-" written here meets that handler's early return.
        if (dm2pText(d, "MdlPruefungFW") == QLatin1String("+"))
            dm2pSetze(d, QStringLiteral("MdlPruefungFW"), QStringLiteral("-"));
    });
    dm2pFeldHandler(qrySchuelerBKFaecher, "MdlPruefungFW", [this](db::Field &f) {
        db::Dataset &d = *f.dataset();
        const QString neu = f.asString();
        if (d.controlsDisabled() || neu == QLatin1String("-"))
            return;
        dm2pVornotePruefen(d);
        if (dm2pText(d, "MdlPruefung") == QLatin1String("+"))
            dm2pAbbrechen(d, QStringLiteral("Es ist schon eine mündliche Pflicht-Prüfung gesetzt"));
        const bool bk = dm2pIstBK();
        if (dm2pText(d, "FachSchriftlich") == QLatin1String("+") && dm2pGesetzt(d, "NoteSchriftlich") &&
            dm2pGesetzt(d, "Vornote")) {
            const int w = dm2pZiffer(dm2pText(d, "NoteSchriftlich"));
            const int v = dm2pZiffer(dm2pText(d, "Vornote"));
            // With BK or SB the warning comes when the digits agree: "3" and "3-" do, 3 and 4 do
            // not. Elsewhere it comes unless they are exactly two apart: 2 and 4 pass, 2 and 3
            // warn. A grade without a leading digit gives 0 and raises no warning.
            const bool warnen = bk ? (v > 0 && w > 0 && w == v) : (v > 0 && w > 0 && std::abs(w - v) != 2);
            if (warnen &&
                util::MessageDialog(
                    QStringLiteral(
                        "Eine freiwillige mündliche Prüfung ist nur dann möglich, wenn der Erwerb des "
                        "Abschlusses gefährdet ist, eine reine Abweichnungsprüfung ist nicht möglich"),
                    util::mtWarning, util::mbOKCancel) != util::mrOk)
                dm2pAbbrechen(d);
        }
        if (!bk || !m_connection)
            return;
        // Only rows already stored count: a flag set on another row not yet saved does not.
        const qint64 schueler = dm2pWert(d, QStringLiteral("Schueler_ID")).toLongLong();
        const int anzahl =
            m_connection
                ->scalar(
                    QStringLiteral("SELECT Count(ID) AS FWCnt FROM SchuelerBKFaecher WHERE Schueler_ID=? AND "
                                   "MdlPruefungFW=?"),
                    {schueler, QStringLiteral("+")})
                .toInt();
        const QString gliederung =
            DM1 ? dm2pWert(*DM1->qrySchueler, QStringLiteral("ASDSchulgliederung")).toString() : QString();
        // The four listed codes allow four voluntary exams, anything else two, also when DM1 is
        // missing and gliederung is empty. The test below is >=, so with two rows stored and a
        // maximum of two a third is refused.
        const int maximum = QStringList{"C01", "C03", "C05", "C07"}.contains(gliederung) ? 4 : 2;
        if (anzahl >= maximum)
            dm2pAbbrechen(d,
                          QStringLiteral("Maximale Anzahl freiwilliger mündlicher Prüfungen schon gesetzt"));
    });
}
