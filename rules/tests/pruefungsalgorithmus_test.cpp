// The promotion engine with subject tables built in code: service operations, appending
// subjects, the option selection, the write operations, the choice of the rule by the key
// (rules scripted), the re-examination search, deficits that were not warned and the final
// grades of the central examination.

#include <QLocale>
#include <QRegularExpression>
#include <functional>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "rules/allgpruefungsalgorithmus.h"
#include "rules/tests/pruefungsalgorithmus_testsupport.h"

using namespace rules;

namespace {

// The general rule set with scripted rules: a rule answers `fest` when set, otherwise it looks
// at the working set (a deficit is a grade of 5 or more; for qualifications FGrenznote or more)
// as a real rule would, so the re-examination search sees trial grades take effect.
class Skriptiert : public TAllgPruefungsAlgorithmus
{
public:
    // The base state is a student with ID 3 in a year made of a single section, so section 1 is
    // also the last one and promotion marks are written unless a test sets other values. The
    // numbers return in the expected statements: Schueler_ID=3 from FS_ID and Entlassjahrgang_ID=9
    // from FJahrgang_ID.
    explicit Skriptiert(rest::TDM_REST *r = nullptr) : TAllgPruefungsAlgorithmus(nullptr, r)
    {
        // Statements go to the recording member instead of a database, and geschrieben() reads
        // them back from there.
        setWriter(&writer);
        FA_ID = 7;
        FS_ID = 3;
        FJahrgang_ID = 9;
        FAnzahlAbschnitte = 1;
        fAbschnitt = 1;
        FBildungsGang = QStringLiteral("A");
        FAbgangsart = QStringLiteral("-");
        setSchulform(QStringLiteral("GY"));
    }

    // The group comes from the hash a test fills; a code that is not in it gives an empty string.
    QString FachgruppeVonFach(const QString &f) override { return gruppen.value(f); }
    int FaechergruppeVonFach(int) override { return 10; }

    // Shared body of the scripted rules. It logs the call first, so calls made by the
    // re-examination search appear in aufgerufen as well. With a limit of 5, the grades 3 and 5
    // give "N"; once the 5 is tried as a 4 the same rows give "V", or "A" for a qualification.
    QString regel(const char *name, bool abschluss)
    {
        aufgerufen << QLatin1String(name);
        // The fixed answer is ignored while the search is running. Otherwise every trial would
        // return the same text and no raised grade could change the outcome.
        if (!fest.isEmpty() && !FNachprFaecherErmitteln)
            return fest;
        // Promotions use the fixed limit 5, qualifications the current FGrenznote. A grade of 4
        // therefore passes a promotion but fails a qualification whose limit is 4.
        const double grenze = abschluss ? FGrenznote : 5.0;
        // Only fC0 is scanned, so rows moved to another table do not count as deficits. A row
        // without a grade is skipped, and an empty table passes.
        for (const TFachZeile &z : fC0)
            if (z.Note && *z.Note >= grenze)
                return QStringLiteral("N");
        return abschluss ? QStringLiteral("A") : QStringLiteral("V");
    }
    void VersetzungGY(QString &e) override { e = regel("VersetzungGY", false); }
    void VersetzungH(QString &e) override { e = regel("VersetzungH", false); }
    void VersetzungR(QString &e) override { e = regel("VersetzungR", false); }
    void Versetzung10B(QString &e) override { e = regel("Versetzung10B", false); }
    void PruefeESA(QString &e) override { e = regel("PruefeESA", true); }
    void PruefeEESA(QString &e) override { e = regel("PruefeEESA", true); }
    void PruefeMSA(QString &e) override { e = regel("PruefeMSA", true); }
    void PruefeMSAQ(QString &e) override
    {
        // The limit is kept at the moment of the call, because the caller sets FGrenznote to
        // another value afterwards and a test could no longer see which one applied.
        grenzeMSAQ = FGrenznote;
        e = regel("PruefeMSAQ", true);
    }
    // The result text is left untouched, so a caller that passes an empty string gets it back
    // empty.
    void AbschlussGE(QString &) override { aufgerufen << QStringLiteral("AbschlussGE"); }
    void VersetzungOberstufe(QString &e) override { e = regel("VersetzungOberstufe", false); }
    void VersetzungEFQ1(QString &e) override { e = regel("VersetzungEFQ1", false); }

    // A subject in the working set and the saved copy, as the loader leaves it.
    TFachZeile &fach(const QString &name, std::optional<double> note,
                     const QString &gemahnt = QStringLiteral("+"), TFachTabelle *tabelle = nullptr)
    {
        TFachZeile z;
        // IDs count up from 1 in the order of the calls, which is why the tests can name subjects
        // by position: the second subject added has ID 2.
        z.ID = ++fMaxID;
        // The subject key is kept apart from the row ID. The first subject has row ID 1 and
        // Fach_ID 101, and 101 is what the central examination statements must contain.
        z.Fach_ID = 100 + z.ID;
        // The abbreviation is the first two letters in capitals, so "Deutsch" becomes "DE" and
        // "Mathematik" becomes "MA". Two names with the same beginning would share one
        // abbreviation.
        z.Fach = name.left(2).toUpper();
        z.FachKrz = z.Fach;
        z.Fachname = name;
        z.Note = note;
        // The short form drops decimals: 2.5 would give "2". A subject without a grade gets an
        // empty text, not "0".
        z.NoteKrz = note ? QString::number(int(*note)) : QString();
        z.Gemahnt = gemahnt;
        z.Prf10Fach = QStringLiteral("-");
        (tabelle ? *tabelle : fC0).Anhaengen(z);
        // The saved copy is taken before the caller changes the returned row. A Kursart or
        // Prf10Fach set through the reference reaches only the working table, so a test that needs
        // it in both must copy the table again.
        fCS.Anhaengen(z);
        // The reference points to the last row of the chosen table. Callers use it at once, before
        // another subject is appended.
        return (tabelle ? *tabelle : fC0).Zeilen.back();
    }

    // The statements written, with their values put in and the usual parts cut off.
    QStringList geschrieben() const
    {
        // Turns each recorded statement into one short line, for example "LA VersetzungKrz=V", in
        // the order of writing. Comparing the whole list therefore also checks the order and that
        // nothing else was written.
        QStringList out;
        for (const auto &a : writer.Anweisungen) {
            QString s = a.sql;
            for (const QVariant &v : a.params) {
                // Values are put in from left to right, each at the first question mark still
                // present. A value that itself contains a question mark would catch the next one,
                // so test values must not contain any.
                const int i = s.indexOf(QLatin1Char('?'));
                // An invalid variant stands for a database null and is shown as NULL, which keeps
                // it apart from an empty text.
                s.replace(i, 1, v.isValid() ? v.toString() : QStringLiteral("NULL"));
            }
            s.replace(QRegularExpression(QStringLiteral("^update SchuelerLernabschnittsdaten set "),
                                         QRegularExpression::CaseInsensitiveOption),
                      QStringLiteral("LA "));
            // The blank after the table name matters: it keeps this pattern from touching
            // SchuelerZP10 or SchuelerLeistungsdaten, whose statements stay in full.
            s.replace(QRegularExpression(QStringLiteral("^update Schueler set "),
                                         QRegularExpression::CaseInsensitiveOption),
                      QStringLiteral("S "));
            // Only a closing condition on the plain ID column is cut. "WHERE Schueler_ID=3"
            // remains, since the pattern wants a blank directly before "ID".
            s.remove(QRegularExpression(QStringLiteral(" where ID=\\d+$"),
                                        QRegularExpression::CaseInsensitiveOption));
            out << s;
        }
        return out;
    }

    TAufzeichnenderPruefWriter writer;
    // Subject code to subject group, the source for FachgruppeVonFach.
    QHash<QString, QString> gruppen;
    // Fixed rule answer; empty means that the rule judges the grades in fC0.
    QString fest;
    // Names of the rules called, oldest first, including the trial calls of the search.
    QStringList aufgerufen;
    // FGrenznote as PruefeMSAQ saw it; 0 means that the rule was not called.
    double grenzeMSAQ = 0;
};

// Builds the expected lists. The texts are read as UTF-8, which the umlauts in the messages need;
// QLatin1String would split each umlaut into two characters.
QStringList L(std::initializer_list<const char *> l)
{
    QStringList out;
    for (const char *s : l)
        out << QString::fromUtf8(s);
    return out;
}

} // namespace

// --- service operations ------------------------------------------------------------------------

TEST(PruefSchuelerDaten, ServiceOperationsOnSubjectTables)
{
    // The five subjects get the IDs 1 to 5 with the grades 3, 5, 0, none and 2. All expected ID
    // lists below refer to this order.
    Skriptiert a;
    a.fach(QStringLiteral("Deutsch"), 3).Kursart = QStringLiteral("PUK");
    a.fach(QStringLiteral("Mathematik"), 5);
    a.fach(QStringLiteral("Sport"), 0); // "AT"
    a.fach(QStringLiteral("Kunst"), std::nullopt);
    a.fach(QStringLiteral("Musik"), 2).Kursart = QStringLiteral("AG-nicht-Haupt");

    QString ids;
    TPruefSchuelerDaten::IDsMitVergleich(a.fC0, QStringLiteral("Note"), ids, -1, 4, QStringLiteral("<"));
    EXPECT_EQ(ids, QStringLiteral("1;5")); // neither "AT" nor the ungraded subject
    // The fourth value is a row ID to leave out. Deutsch (3) and Musik (2) are both at most 4, but
    // ID 1 is excluded, so only 5 remains; -1 excludes no row here.
    TPruefSchuelerDaten::IDsMitVergleich(a.fC0, QStringLiteral("Note"), ids, 1, 4, QStringLiteral("<="));
    EXPECT_EQ(ids, QStringLiteral("5"));
    TPruefSchuelerDaten::IDsMitVergleich(a.fC0, QStringLiteral("Note"), ids, -1, 5, QStringLiteral(">="));
    EXPECT_EQ(ids, QStringLiteral("2"));
    // Equality treats the ungraded subject like a 0 and so finds it together with "AT", whereas
    // the "<" comparison above finds neither of them.
    TPruefSchuelerDaten::IDsMitVergleich(a.fC0, QStringLiteral("Note"), ids, -1, 0, QStringLiteral("="));
    EXPECT_EQ(ids, QStringLiteral("3;4"));

    // Musik drops out because of its course kind "AG-nicht-Haupt". An empty course kind counts as
    // a main course, and so does a subject without a grade.
    TPruefSchuelerDaten::IDsHauptkurse(a.fC0, QString(), ids, QString());
    EXPECT_EQ(ids, QStringLiteral("1;2;3;4"));
    TPruefSchuelerDaten::IDsMitWert(a.fC0, QStringLiteral("Fachname"), ids, 2, QStringLiteral("Mu"));
    EXPECT_EQ(ids, QStringLiteral("5"));
    // Only the rows named in the list are compared. The grades of 5, 2 and 1 are 2, 5 and 3; the
    // comparison is strict, so the 3 does not pass and ID 2 alone remains.
    TPruefSchuelerDaten::IDsAusListeMitVergleich(a.fC0, QStringLiteral("5;2;1"), ids, 3, QStringLiteral(">"),
                                                 QStringLiteral("Note"));
    EXPECT_EQ(ids, QStringLiteral("2"));
    // "AT" (0) and Musik (2) are set and below 3; the ungraded subject is not set.
    EXPECT_EQ(TPruefSchuelerDaten::AnzahlUnter(a.fC0, 3, QStringLiteral("Note")), 2);
    EXPECT_EQ(TPruefSchuelerDaten::AnzahlMitWert(a.fC0, QStringLiteral("Gemahnt"), QStringLiteral("+")), 5);

    // The starting text is a marker that shows the output being overwritten. In the second call
    // the result is empty although the Musik row does have a course kind, so the "PUK" from the
    // first call must also be gone.
    QString kursart = QStringLiteral("x");
    TPruefSchuelerDaten::KursartVonFach(a.fC0, QStringLiteral("DE"), kursart);
    EXPECT_EQ(kursart, QStringLiteral("PUK"));
    TPruefSchuelerDaten::KursartVonFach(a.fC0, QStringLiteral("MU"), kursart);
    EXPECT_TRUE(kursart.isEmpty());

    QString text;
    // The 2 is the row ID, not a grade. The text ends in a semicolon so that several entries can
    // be joined.
    TPruefSchuelerDaten::NoteInFachText(a.fC0, 2, text);
    EXPECT_EQ(text, QStringLiteral("5 in Mathematik;"));
    QString fach;
    TPruefSchuelerDaten::FachZuFachKrz(a.fC0, QStringLiteral("MA"), fach);
    EXPECT_EQ(fach, QStringLiteral("MA"));

    // Semicolons and blanks both separate entries, and an entry has to match as a whole: "G" is
    // not found in a list that contains "GY".
    EXPECT_TRUE(a.IstInListe(QStringLiteral("GY"), QStringLiteral("H;R GY")));
    EXPECT_FALSE(a.IstInListe(QStringLiteral("G"), QStringLiteral("H;R;GY")));
    // Here a beginning is enough and case does not matter: "wp1fs" starts with the second prefix,
    // "WP1".
    EXPECT_TRUE(TPruefSchuelerDaten::BeginntMitPraefix(QStringLiteral("wp1fs"), QStringLiteral("WPI;WP1")));
    EXPECT_FALSE(TPruefSchuelerDaten::BeginntMitPraefix(QStringLiteral("GK"), QStringLiteral("WPI;WP1")));
    // The entry carries its own semicolon. Adding "a;" a second time changes nothing, while "b;"
    // is appended at the end.
    QString teil = QStringLiteral("a;");
    TPruefSchuelerDaten::AnhaengenWennFehlt(QStringLiteral("a;"), teil);
    TPruefSchuelerDaten::AnhaengenWennFehlt(QStringLiteral("b;"), teil);
    EXPECT_EQ(teil, QStringLiteral("a;b;"));
    // Three cases callers must keep apart: 999 stands for no grade, a null is no grade either, but
    // 0 is a grade, the value used for "AT".
    EXPECT_FALSE(TPruefSchuelerDaten::FeldHatNote(QVariant(999.0)));
    EXPECT_FALSE(TPruefSchuelerDaten::FeldHatNote(QVariant()));
    EXPECT_TRUE(TPruefSchuelerDaten::FeldHatNote(QVariant(0.0)));
}

// Every column of a row by its name in any case: text columns as text, numbers as int or double
// (grades without trailing zeros), an empty grade as nothing, an unknown name as nothing.
TEST(PruefSchuelerDaten, RowColumnsByNameInAnyCase)
{
    // NotePrfGesamt and NoteAbschlBA are not set, which provides the empty cases in the table.
    // NoteMdl holds 999 to show that reading a column hands the number through without treating it
    // as a missing grade.
    const TFachZeile z{.ID = 3,
                       .Fach_ID = 41,
                       .Fach = QStringLiteral("E"),
                       .FachKrz = QStringLiteral("E5"),
                       .FachIntern = QStringLiteral("EWP2"),
                       .Fachname = QStringLiteral("Englisch"),
                       .Fachgruppe = QStringLiteral("FS"),
                       .FachgruppeIntern = QStringLiteral("FSI"),
                       .FachgruppeIntern2 = QStringLiteral("FS89"),
                       .Unterichtssprache = QStringLiteral("D"),
                       .FremdspracheKrz = QStringLiteral("E"),
                       .BeginnJahrgang = 5,
                       .Reihenfolge = QStringLiteral("2"),
                       .Kursart = QStringLiteral("PUK"),
                       .Note = 2.5,
                       .NoteKrz = QStringLiteral("2-"),
                       .IstSchriftlich = QStringLiteral("+"),
                       .IstSchriftlichBA = QStringLiteral("-"),
                       .NoteSchr = 3,
                       .NoteMdl = 999,
                       .NoteAbschl = 4,
                       .Wochenstd = 3,
                       .Gewichtung = 2,
                       .GewichtungFHR = 1,
                       .Fachgruppe_ID = 1200,
                       .Prf10Fach = QStringLiteral("-"),
                       .Gemahnt = QStringLiteral("+")};

    // The expected variant type of a column: text, int, double, or an invalid variant for an empty
    // grade or an unknown name.
    enum Art { Text, Ganz, Zahl, Leer };
    // Each entry names a column and what Wert, Text and Zahl must give for it. A numeric text also
    // converts, so Reihenfolge gives "2" and 2, while the text "PUK" gives 0. "Notex" and "Fach_I"
    // are one letter too long or too short and prove that names are compared as a whole.
    const struct
    {
        const char *feld;
        Art art;
        const char *text;
        double zahl;
    } faelle[] = {{"ID", Ganz, "3", 3},
                  {"fach_id", Ganz, "41", 41},
                  {"FACH", Text, "E", 0},
                  {"FachKrz", Text, "E5", 0},
                  {"fachintern", Text, "EWP2", 0},
                  {"Fachname", Text, "Englisch", 0},
                  {"Fachgruppe", Text, "FS", 0},
                  {"FachgruppeIntern", Text, "FSI", 0},
                  {"FACHGRUPPEINTERN2", Text, "FS89", 0},
                  {"Unterichtssprache", Text, "D", 0},
                  {"FremdspracheKrz", Text, "E", 0},
                  {"BeginnJahrgang", Ganz, "5", 5},
                  {"Reihenfolge", Text, "2", 2},
                  {"Kursart", Text, "PUK", 0},
                  {"note", Zahl, "2.5", 2.5},
                  {"NoteKrz", Text, "2-", 0},
                  {"IstSchriftlich", Text, "+", 0},
                  {"IstSchriftlichBA", Text, "-", 0},
                  {"NoteSchr", Zahl, "3", 3},
                  {"NoteMdl", Zahl, "999", 999},
                  {"NotePrfGesamt", Leer, "", 0},
                  {"NoteAbschl", Ganz, "4", 4},
                  {"NoteAbschlBA", Leer, "", 0},
                  {"Wochenstd", Ganz, "3", 3},
                  {"Gewichtung", Ganz, "2", 2},
                  {"GewichtungFHR", Ganz, "1", 1},
                  {"Fachgruppe_ID", Ganz, "1200", 1200},
                  {"Prf10Fach", Text, "-", 0},
                  {"Gemahnt", Text, "+", 0},
                  {"Notex", Leer, "", 0},
                  {"Fach_I", Leer, "", 0},
                  {"", Leer, "", 0}};
    for (const auto &f : faelle) {
        SCOPED_TRACE(f.feld);
        const QString feld = QLatin1String(f.feld);
        const QVariant w = z.Wert(feld);
        // The type is checked apart from the value, because Text and Zahl convert and would hide
        // an int that was returned as a double.
        switch (f.art) {
        case Text:
            EXPECT_EQ(w.typeId(), QMetaType::QString);
            break;
        case Ganz:
            EXPECT_EQ(w.typeId(), QMetaType::Int);
            break;
        case Zahl:
            EXPECT_EQ(w.typeId(), QMetaType::Double);
            break;
        case Leer:
            EXPECT_FALSE(w.isValid());
            break;
        }
        // For an empty grade or an unknown column the text is empty and the number is 0, so
        // callers that must tell this from a real 0 need Wert.
        EXPECT_EQ(z.Text(feld), QLatin1String(f.text));
        EXPECT_EQ(z.Zahl(feld), f.zahl);
    }
}

TEST(PruefSchuelerDaten, BestesFachFirstOfEqualGradesAndNoneWithoutMainCourses)
{
    Skriptiert a;
    a.fach(QStringLiteral("Deutsch"), 3);
    a.fach(QStringLiteral("Englisch"), 2);
    a.fach(QStringLiteral("Mathematik"), 2);
    QString id;
    // Englisch and Mathematik both have a 2, and the earlier row wins. FBesteNote is a side result
    // of the same call and holds the grade found.
    a.BestesFach(a.fC0, QString(), id, -1, QString());
    EXPECT_EQ(id, QStringLiteral("2"));
    EXPECT_EQ(a.FBesteNote, 2);
    // With ID 2 left out, the other 2, Mathematik, comes next.
    a.BestesFach(a.fC0, QString(), id, 2, QString());
    EXPECT_EQ(id, QStringLiteral("3"));
    // Column and value narrow the search: only the row whose Fachname is "Deutsch" takes part, so
    // its 3 wins although better grades exist.
    a.BestesFach(a.fC0, QStringLiteral("Fachname"), id, -1, QStringLiteral("Deutsch"));
    EXPECT_EQ(id, QStringLiteral("1"));
    for (auto &z : a.fC0)
        z.Kursart = QStringLiteral("AG-nicht-Haupt");
    // With no main course left the result is the ID "-1", and FBesteNote stays at 1000, a number
    // worse than any grade, so a later comparison cannot mistake it for a good one.
    a.BestesFach(a.fC0, QString(), id, -1, QString());
    EXPECT_EQ(id, QStringLiteral("-1"));
    EXPECT_EQ(a.FBesteNote, 1000);
}

TEST(PruefSchuelerDaten, MovingRemovingAndCompensationHint)
{
    Skriptiert a;
    a.fach(QStringLiteral("Deutsch"), 5);
    a.fach(QStringLiteral("Mathematik"), 2);
    a.fach(QStringLiteral("Physik"), 999); // a grade no loader produces; stays with a message
    // Two IDs are requested but only Deutsch moves. Physik with 999 is refused with a message and
    // remains in fC0, which leaves two rows there and one in fC1.
    a.FaecherVerschieben(a.fC0, a.fC1, QStringLiteral("1;3"));
    EXPECT_EQ(a.fC1.Anzahl(), 1);
    EXPECT_EQ(a.fC0.Anzahl(), 2);
    ASSERT_FALSE(a.slMsg.isEmpty());
    EXPECT_EQ(a.slMsg.last(), QStringLiteral("Falsche Note (\"999\") in Physik"));

    QString liste;
    // The list now holds "5 in Deutsch;", the deficit that the hint is to pair with a compensating
    // subject.
    TPruefSchuelerDaten::NoteInFachText(a.fC1, 1, liste);
    // Of the candidates 2 and 3 the first is taken. Mathematik is named in the hint and removed
    // from fC0 so that it cannot compensate twice, and the list is emptied for the next deficit.
    a.AusgleichsfachMelden(QStringLiteral("2;3"), a.fC0, true, liste);
    EXPECT_TRUE(liste.isEmpty());
    EXPECT_EQ(a.slMsg.mid(a.slMsg.size() - 2), L({"Hinweis: ", "5 in Deutsch, Ausgleichsfach Mathematik"}));
    EXPECT_EQ(a.fC0.Suchen(2), nullptr);
    // Row 2 went with the hint, so taking out row 3 empties the table.
    TPruefSchuelerDaten::FaecherEntfernen(a.fC0, QStringLiteral("3"));
    EXPECT_TRUE(a.fC0.Leer());
}

TEST(PruefSchuelerDaten, ReferenceLevelComparesAsText)
{
    Skriptiert a;
    // Both stored levels count as reached. "B2" sorts after either of them as text and is not
    // reached.
    a.FRefNiveaus = L({"A2", "B1"});
    EXPECT_TRUE(a.ReferenzniveauErreicht(QStringLiteral("B1")));
    EXPECT_TRUE(a.ReferenzniveauErreicht(QStringLiteral("A2")));
    EXPECT_FALSE(a.ReferenzniveauErreicht(QStringLiteral("B2")));
}

// --- appending subjects ------------------------------------------------------------------------

struct AnhangFall
{
    const char *schulform;
    const char *code;
    // Marks the code as a language, for which the digit gives the starting grade.
    bool sprache;
    const char *noteKrz;
    const char *kursart;
    bool volljaehrig;
    bool gemahnt;
    bool aufgenommen;
    const char *fach;
    // Expected starting grade, 0 for a subject that is not a language.
    int beginn;
    // Expected internal group; an empty text means that it must equal the ordinary group, whatever
    // that is.
    const char *intern;
    const char *intern2;
    std::optional<double> note;
    // Expected value of FAnzahlNichtGemahnt after the one subject was appended.
    int nichtGemahnt;
};

TEST(PruefSchuelerDaten, FachHinzufuegenTable)
{
    // "F6" becomes subject "F" starting in grade 6, and "F1" starts in grade 11 with the group
    // "NS". "FS89" depends on the school form: at "R" it is set for a start in 9 but not in 8, at
    // "GY" for a start in 8. A 5 without warning counts once, an empty grade without warning too,
    // but a 6 of a student who is of age does not. The mark "E2" and the course kind "XYZ" keep a
    // subject out.
    const AnhangFall faelle[] = {
        {"GY", "D", false, "E2", "", false, true, false, "", 0, "", "", std::nullopt, 0},
        {"GY", "SP", false, "AT", "", false, true, true, "SP", 0, "", "", 0.0, 0},
        {"GY", "F6", true, "3", "", false, true, true, "F", 6, "FSI", "", 3.0, 0},
        {"GY", "F1", true, "3", "", false, true, true, "F", 11, "NS", "", 3.0, 0},
        {"R", "F9", true, "3", "", false, true, true, "F", 9, "FSI", "FS89", 3.0, 0},
        {"R", "F8", true, "3", "", false, true, true, "F", 8, "FSI", "", 3.0, 0},
        {"GY", "F8", true, "3", "", false, true, true, "F", 8, "FSI", "FS89", 3.0, 0},
        {"GY", "BI", false, "2", "", false, true, true, "BI", 0, "BCP", "NW", 2.0, 0},
        {"GY", "GE", false, "2", "", false, true, true, "GE", 0, "GS", "GP", 2.0, 0},
        {"GY", "M", false, "5", "", false, false, true, "M", 0, "MA", "", 5.0, 1},
        {"GY", "M", false, "5", "", false, true, true, "M", 0, "MA", "", 5.0, 0},
        {"GY", "M", false, "6", "", true, false, true, "M", 0, "MA", "", 6.0, 0},
        {"GY", "M", false, "", "", false, false, true, "M", 0, "MA", "", std::nullopt, 1},
        {"GY", "M", false, "3", "XYZ", false, true, false, "", 0, "", "", std::nullopt, 0},
    };
    for (const AnhangFall &f : faelle) {
        SCOPED_TRACE(std::string(f.schulform) + " " + f.code + " " + f.noteKrz);
        Skriptiert a;
        // Only these three codes have a group; "D", "SP" and "F" get an empty one. The rows for BI
        // and GE show that the internal group can differ from it: "NW" leads to "BCP", and "GS" to
        // "GS" with "GP" as second group.
        a.gruppen = {{QStringLiteral("BI"), QStringLiteral("NW")},
                     {QStringLiteral("GE"), QStringLiteral("GS")},
                     {QStringLiteral("M"), QStringLiteral("MA")}};
        a.FSchulform = QLatin1String(f.schulform);
        a.FSchulgliederung = a.FSchulform;
        a.FVolljaehrig = f.volljaehrig;
        TFachEingabe e;
        e.Fach_ID = 42;
        e.Fach = QLatin1String(f.code);
        e.FachKrz = QLatin1String(f.code);
        e.Fachname = QStringLiteral("Fach");
        e.IstSprache = f.sprache;
        e.NoteKrz = QLatin1String(f.noteKrz);
        e.Kursart = QLatin1String(f.kursart);
        e.Gemahnt = f.gemahnt;
        a.FachHinzufuegen(e);
        // This must stop the test on a mismatch, because the checks below read the first row of
        // the table.
        ASSERT_EQ(a.fC0.Anzahl(), f.aufgenommen ? 1 : 0);
        // A subject enters the working set and the saved copy together or not at all.
        EXPECT_EQ(a.fCS.Anzahl(), a.fC0.Anzahl());
        EXPECT_EQ(a.FAnzahlNichtGemahnt, f.nichtGemahnt);
        if (!f.aufgenommen)
            continue;
        const TFachZeile &z = a.fC0.Zeilen.front();
        // Each case has its own instance, so numbering starts again at 1.
        EXPECT_EQ(z.ID, 1);
        EXPECT_EQ(z.Fach, QLatin1String(f.fach));
        EXPECT_EQ(z.BeginnJahrgang, f.beginn);
        const QString intern = QLatin1String(f.intern);
        EXPECT_EQ(z.FachgruppeIntern, intern.isEmpty() ? z.Fachgruppe : intern);
        EXPECT_EQ(z.FachgruppeIntern2, QLatin1String(f.intern2));
        EXPECT_EQ(z.Note, f.note);
        // Language and weight are not set in the input above, so these are the values a row gets
        // when nothing was entered.
        EXPECT_EQ(z.Unterichtssprache, QStringLiteral("D"));
        EXPECT_EQ(z.Gewichtung, 1);
    }
}

// --- option selection ------------------------------------------------------------------------

namespace {

// Builds one row of the options table. The 15 values go in by position, so their order has to
// follow the columns of mtblPruefOrd_Optionen; a value added or moved here would shift all those
// after it.
QVariantList option(const char *sf, const char *po, const char *krz, const char *art, const char *name,
                    const char *jg, int reihenfolge, const char *bkAnl = "")
{
    return {QLatin1String(sf),
            QLatin1String(po),
            QLatin1String(krz),
            QStringLiteral("B"),
            QString(),
            QLatin1String(art),
            QString(),
            QStringLiteral("A"),
            QString::fromUtf8(name),
            QLatin1String(jg),
            QString(),
            QLatin1String(bkAnl),
            reihenfolge,
            0,
            0};
}

} // namespace

struct OptionFall
{
    const char *schulform, *gliederung, *jahrgang, *pruefOrdnung;
    QVariantList option;
    bool gewaehlt;
};

TEST(PruefungsAlgorithmus, OptionenWaehlenTable)
{
    // Form and regulation match in any case, but "APO-SIX" is not "APO-SI", and "07,08" fails
    // because a grade is looked up between hyphens. Positions 0 and 99 switch an option off. At
    // "BK" the pattern needs its "%": the literal "APO-BK-03/E1" is refused although it equals the
    // regulation, while "apo-bk-11/e%x" fits "APO-BK-11/E2" despite the letter after the sign.
    // There the annex must fit too, so "-C02-" fails for C01.
    const OptionFall faelle[] = {
        {"GY", "GY", "08", "APO-SI", option("-GY-", "apo-si", "K", "V", "n", "-07-08-", 1), true},
        {"GY", "GY", "08", "APO-SI", option("-GY-", "APO-SI", "K", "V", "n", "-07-08-", 99), false},
        {"GY", "GY", "08", "APO-SI", option("-GY-", "APO-SI", "K", "V", "n", "-07-08-", 0), false},
        {"GY", "GY", "08", "APO-SI", option("-R-H-", "APO-SI", "K", "V", "n", "-07-08-", 1), false},
        {"GY", "GY", "08", "APO-SI", option("-gy-", "APO-SI", "K", "A", "n", "-08-", 1), true},
        {"GY", "GY", "08", "APO-SI", option("-GY-", "APO-SI", "K", "V", "n", "07,08", 1), false},
        {"GY", "GY", "08", "APO-SI", option("-GY-", "APO-SI", "K", "F", "n", "-08-", 1), false},
        {"GY", "GY", "08", "APO-SI", option("-GY-", "APO-SIX", "K", "V", "n", "-08-", 1), false},
        {"BK", "C01", "01", "APO-BK-03/E1", option("-BK-", "APO-BK-03/E%", "K", "V", "n", "-01-", 1, "-C01-"),
         true},
        {"BK", "C01", "01", "APO-BK-03/E1", option("-BK-", "APO-BK-03/E1", "K", "V", "n", "-01-", 1, "-C01-"),
         false},
        {"BK", "C01", "01", "APO-BK-11/E2",
         option("-BK-", "apo-bk-11/e%x", "K", "F", "n", "-01-", 1, "-C01-"), true},
        {"BK", "C01", "01", "APO-BK-11/E2", option("-BK-", "APO-BK-11/E%", "K", "V", "n", "-01-", 1, "-C02-"),
         false},
        {"BK", "C01", "01", "APO-BK-11/E2", option("-BK-", "APO-BK-11/E%", "K", "A", "n", "-01-", 1, "-C01-"),
         false},
    };
    rest::TDM_REST rest;
    for (const OptionFall &f : faelle) {
        SCOPED_TRACE(f.option.at(1).toString().toStdString() + " " + f.option.at(0).toString().toStdString());
        // The data module is shared by all cases, so the option of the previous case has to go
        // before the next one is loaded.
        rest.mtblPruefOrd_Optionen->emptyTable();
        ASSERT_TRUE(rest.mtblPruefOrd_Optionen->loadRows({f.option}));
        Skriptiert a(&rest);
        a.setSchulform(QLatin1String(f.schulform));
        // This flag does not follow from setting the school form in these tests, so it is taken
        // from BK_Aktiv before the selection runs.
        a.FIst_BK = a.BK_Aktiv();
        a.FSchulgliederung = QLatin1String(f.gliederung);
        a.FJahrgang = QLatin1String(f.jahrgang);
        a.fPruefOrdnung = QLatin1String(f.pruefOrdnung);
        EXPECT_EQ(a.OptionenWaehlen(), f.gewaehlt);
        // The student's table also lives in the shared module. The first case leaves one row there
        // and the second expects none, so a selection must not keep rows from the one before.
        EXPECT_EQ(rest.mtblPruefOrd_Optionen_Schueler->recordCount(), f.gewaehlt ? 1 : 0);
    }
}

TEST(PruefungsAlgorithmus, OptionsRunByPositionAndEqualPositionsKeepNameOrder)
{
    rest::TDM_REST rest;
    // The rows are loaded out of order on purpose. Three share position 1 and must come out as
    // Alpha, Beta, Gamma, so "R/1a" moves from fourth place to first; the names "Alpha" at
    // positions 1 and 2 show that position goes before name.
    ASSERT_TRUE(rest.mtblPruefOrd_Optionen->loadRows({
        option("-R-", "APO-SI", "R/3", "A", "Zeta", "-10-", 3),
        option("-R-", "APO-SI", "R/1b", "A", "Beta", "-10-", 1),
        option("-R-", "APO-SI", "R/2", "V", "Alpha", "-10-", 2),
        option("-R-", "APO-SI", "R/1a", "A", "Alpha", "-10-", 1),
        option("-R-", "APO-SI", "R/1c", "A", "Gamma", "-10-", 1),
    }));
    Skriptiert a(&rest);
    a.setSchulform(QStringLiteral("R"));
    a.FSchulgliederung = QStringLiteral("R");
    a.FJahrgang = QStringLiteral("10");
    a.fPruefOrdnung = QStringLiteral("APO-SI");
    ASSERT_TRUE(a.OptionenWaehlen());
    QStringList keys;
    for (const TOption &o : a.GewaehlteOptionen())
        keys << o.Krz;
    EXPECT_EQ(keys, L({"R/1a", "R/1b", "R/1c", "R/2", "R/3"}));
}

// --- write operations --------------------------------------------------------------------------

struct AbschlussFall
{
    const char *titel;
    // The outcome to store: 255 clears everything, 0 is a promotion without a qualification, 1 is
    // reached, 2 is missed, and 3 is missed with a re-examination possible.
    int art;
    const char *bildungsgang;
    const char *schulform;
    const char *jahrgang;
    const char *krz;
    // The highest key reached before the call; krzMaxDanach is what the field must hold after it.
    const char *krzMax;
    const char *abgangsart;
    QStringList erwartet;
    const char *krzMaxDanach;
};

TEST(PruefungsAlgorithmus, AbschlussSchreibenTable)
{
    // The kind "B" writes Abschluss_B and leaves the highest key alone. Grade 09 at "GE" makes the
    // result a prognosis: reached is stored with AbschlussArt NULL, outcome 3 is stored as 1 with
    // the prognosis mark, and a miss writes nothing. A miss in grade 10 writes back the highest
    // key already reached, "GY/ESA", not the key that was missed. EntlassArt is written only with
    // a leaving kind such as "D", not with "-".
    const AbschlussFall faelle[] = {
        {"clear", 255, "A", "GY", "10", "K", "", "-",
         L({"LA AbschlussArt=Null, Abschluss=NULL, Abschluss_B=NULL",
            "S EntlassArt=NULL, Entlassjahrgang_ID=NULL"}),
         ""},
        {"promotion only", 0, "A", "GY", "10", "K", "", "-", L({"LA AbschlussArt=0, Abschluss=NULL"}), ""},
        {"reached, no key", 1, "A", "GY", "10", "", "", "-", L({"LA AbschlussArt=1, Abschluss=NULL"}), ""},
        {"reached", 1, "A", "GY", "10", "GY/K", "", "D",
         L({"LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=GY/K",
            "S EntlassArt=D, Entlassjahrgang_ID=9"}),
         "GY/K"},
        {"reached as prognosis", 1, "A", "GE", "09", "GE/K", "", "-",
         L({"LA AbschlIstPrognose=+, AbschlussArt=NULL, Abschluss=GE/K"}), ""},
        {"vocational reached", 1, "B", "GY", "10", "B/K", "", "D", L({"LA AbschlussArt=1, Abschluss_B=B/K"}),
         ""},
        {"missed keeps the highest reached", 2, "A", "GY", "10", "GY/MSA", "GY/ESA", "-",
         L({"LA AbschlussArt=2, Abschluss=GY/ESA"}), "GY/ESA"},
        {"missed, nothing reached", 2, "A", "GY", "10", "GY/MSA", "", "-",
         L({"LA AbschlussArt=2, Abschluss=NULL"}), ""},
        {"vocational missed", 3, "B", "GY", "10", "B/K", "", "-", L({"LA AbschlussArt=3, Abschluss_B=NULL"}),
         ""},
        {"re-examination as prognosis", 3, "A", "GE", "09", "GE/K", "", "-",
         L({"LA AbschlussArt=1, Abschluss=GE/K, AbschlIstPrognose=+"}), ""},
        {"missed as prognosis", 2, "A", "GE", "09", "GE/K", "", "-", {}, ""},
    };
    for (const AbschlussFall &f : faelle) {
        SCOPED_TRACE(f.titel);
        Skriptiert a;
        a.FSchulform = QLatin1String(f.schulform);
        a.FJahrgang = QLatin1String(f.jahrgang);
        a.FBildungsGang = QLatin1String(f.bildungsgang);
        a.fTeilPruefOrdKrz = QLatin1String(f.krz);
        a.fTeilPruefOrdKrzMax = QLatin1String(f.krzMax);
        a.FAbgangsart = QLatin1String(f.abgangsart);
        a.AbschlussSchreiben(f.art, QString());
        EXPECT_EQ(a.geschrieben(), f.erwartet);
        EXPECT_EQ(a.fTeilPruefOrdKrzMax, QLatin1String(f.krzMaxDanach));
    }
}

TEST(PruefungsAlgorithmus, PromotionMarkOnlyInLastSectionAtGeneralSchools)
{
    // At "GY" the mark is written in section 2 of 2 but not in section 1, while "WB" writes it in
    // section 1 as well. The result "?" is stored as NULL, which clears the column instead of
    // leaving an old mark.
    struct Fall
    {
        const char *schulform;
        int abschnitt;
        const char *krz;
        QStringList erwartet;
    } faelle[] = {
        {"GY", 1, "V", {}},
        {"GY", 2, "N", L({"LA VersetzungKrz=N"})},
        {"GY", 2, "?", L({"LA VersetzungKrz=NULL"})},
        {"WB", 1, "V", L({"LA VersetzungKrz=V"})},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(std::string(f.schulform) + f.krz);
        Skriptiert a;
        a.FSchulform = QLatin1String(f.schulform);
        a.FAnzahlAbschnitte = 2;
        a.fAbschnitt = f.abschnitt;
        a.VersetzungSchreiben(QLatin1String(f.krz));
        EXPECT_EQ(a.geschrieben(), f.erwartet);
    }
    // Nothing over a "V" already written for the student.
    Skriptiert a;
    // The instance remembers the "V" it wrote, so the "N" that follows produces no statement.
    a.VersetzungSchreiben(QStringLiteral("V"));
    a.VersetzungSchreiben(QStringLiteral("N"));
    EXPECT_EQ(a.geschrieben(), L({"LA VersetzungKrz=V"}));
}

TEST(PruefungsAlgorithmus, AveragesAreGermanWhateverTheLocale)
{
    // The default locale belongs to the whole process. It is kept here and restored at the end so
    // that the tests that run afterwards see the usual one.
    const QLocale vorher;
    // Under this locale 2.5 would be formatted with a point, so a comma in the results proves that
    // the code does not rely on the default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        Skriptiert a;
        QString text;
        a.DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, 2.5);
        EXPECT_EQ(text, QStringLiteral("2,5"));
        // At a general school only the figure goes to the student row; the text column is named in
        // the call but not written.
        EXPECT_EQ(a.geschrieben(), L({"S Durchschnittsnote=2,5", "LA DSNote=2,5"}));
    }
    {
        Skriptiert a;
        a.setSchulform(QStringLiteral("BK"));
        a.FIst_BK = true;
        QString text;
        a.DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, 2.0);
        EXPECT_EQ(text, QStringLiteral("2,0"));
        // At a vocational school the average is also stored in words, 2.0 as "gut", and the figure
        // keeps its decimal place: "2,0", not "2".
        EXPECT_EQ(a.geschrieben(), L({"S Durchschnittsnote=2,0, DSN_Text=gut", "LA DSNote=2,0"}));
    }
    {
        Skriptiert a;
        QString text;
        a.DurchschnittSchreiben(QStringLiteral("Durchschnittsnote"), QStringLiteral("DSN_Text"), text, 0);
        // An average of 0 means there is none. Both columns are set to NULL, the text column too,
        // so no wording from an earlier run remains.
        EXPECT_EQ(a.geschrieben(), L({"S Durchschnittsnote=NULL, DSN_Text=NULL", "LA DSNote=NULL"}));
    }
    {
        // A column name that is not one of the average columns never reaches a statement.
        Skriptiert a;
        QString text;
        a.DurchschnittSchreiben(QStringLiteral("Name"), QStringLiteral("Vorname"), text, 2.0);
        // The statement for the student row is dropped as a whole, while the one for the term row,
        // whose column is fixed, is still written.
        EXPECT_EQ(a.geschrieben(), L({"LA DSNote=2,0"}));
    }
    QLocale::setDefault(vorher);
}

// --- messages ----------------------------------------------------------------------------------

TEST(PruefungsAlgorithmus, MessageHeaderWarningsAndRegulationLine)
{
    Skriptiert a;
    a.fSchuelerName = QStringLiteral("Muster, Max (8a)");
    a.fPruefOrdnung = QStringLiteral("APO-SI");
    a.fTeilPruefOrdLang = QStringLiteral("Versetzung");
    a.FAnzahlNichtGemahnt = 2;
    a.FInfoNichtGemahnt = QStringLiteral("Info");
    // The first message brings the header with it: name, rule, regulation line and then the
    // warning about deficits that were not warned. The second message follows without any of this.
    a.MeldungHinzu(QStringLiteral("Versetzt!"));
    a.MeldungHinzu(QStringLiteral("zweite"));
    // Clearing the flag asks for a new regulation line, as happens when the next option starts. It
    // comes after an empty line and without the name, which appears once per student.
    a.fPrfOrdDone = false;
    a.FAnzahlNichtGemahnt = 0;
    a.fTeilPruefOrdLang = QStringLiteral("Abschluss");
    a.MeldungHinzu(QStringLiteral("dritte"));
    // While messages are switched off the text is discarded, not kept for later, so "still" is
    // absent from the expected list.
    a.FMeldungAktiv = false;
    a.MeldungHinzu(QStringLiteral("still"));
    EXPECT_EQ(a.slMsg, L({"Muster, Max (8a)",
                          "========================================================================",
                          "Prüfungsordnung: Versetzung",
                          "Achtung: Es wurden 2 Fächer mit Note 5 oder 6 gefunden, die nicht gemahnt wurden",
                          "Info", "Versetzt!", "zweite", "", "Prüfungsordnung: Abschluss", "dritte"}));
}

TEST(PruefungsAlgorithmus, VocationalHeaderWarnsAboutUngradedSubjects)
{
    // Eight subjects are loaded each time. Five ungraded ones give the strong warning; four,
    // exactly half of the eight, give only the hint.
    struct Fall
    {
        int geladen, leer;
        const char *erwartet;
    } faelle[] = {
        {8, 5, "WARNUNG: Viele Fächer ohne Noten! Das Berechnungsergebnis könnte daher falsch sein."},
        {8, 4, "Hinweis: Nicht alle Fächer benotet"},
    };
    for (const Fall &f : faelle) {
        Skriptiert a;
        for (int i = 0; i < f.geladen; ++i)
            a.fach(QStringLiteral("F%1").arg(i), 3);
        // The count is set directly, since the rows added above all have a grade and fach() does
        // not count ungraded subjects.
        a.FAnzLeer = f.leer;
        a.MeldungHinzu(QStringLiteral("x"));
        // Stops the test before the access to index 2 if the header came out too short.
        ASSERT_GE(a.slMsg.size(), 3);
        EXPECT_EQ(a.slMsg.at(2), QString::fromUtf8(f.erwartet));
    }
}

TEST(PruefungsAlgorithmus, RunListsInvalidIdsGoesOnAndRefusesASecondRun)
{
    Skriptiert a;
    QStringList gezeigt;
    QString caption;
    QString zweiterLauf;
    bool zweiterAngenommen = true;
    // The display is called while the run is still going on, so starting another run from inside
    // it shows the refusal without needing a second thread.
    TPruefungsAlgorithmus::setMeldungenAnzeige([&](const QStringList &zeilen, const QString &titel) {
        gezeigt = zeilen;
        caption = titel;
        zweiterAngenommen = a.Ausfuehren(true, QStringLiteral("1"), zweiterLauf);
    });
    // The old text must be gone after the run, even though the run reports no error text of its
    // own.
    QString ergebnis = QStringLiteral("alt");
    // "12x" is not a number and is only listed; the run then goes on with 5, whose leading blank
    // does no harm. The return value is still true.
    EXPECT_TRUE(a.Ausfuehren(true, QStringLiteral("12x, 5"), ergebnis));
    // The display is set for the class, not for one instance, and the function refers to local
    // variables of this test. It has to be removed before they go out of scope.
    TPruefungsAlgorithmus::setMeldungenAnzeige({});
    EXPECT_TRUE(ergebnis.isEmpty());
    EXPECT_FALSE(zweiterAngenommen);
    EXPECT_EQ(zweiterLauf, QStringLiteral("Eine Berechnung läuft bereits."));
    EXPECT_EQ(caption, QStringLiteral("Ergebnisse des Prüfungsalgorithmus"));
    ASSERT_GE(gezeigt.size(), 4);
    EXPECT_EQ(gezeigt.at(0), TPruefungsAlgorithmus::Disclaimer);
    EXPECT_EQ(gezeigt.at(1), QStringLiteral("Ungültige Schüler-ID \"12x\""));
    // The second student (no term row): its date line, its header and the missing regulation.
    EXPECT_TRUE(gezeigt.at(3).startsWith(QStringLiteral("Datum: ")));
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("Prüfungsordnung: Keine Prüfungsordnung zugewiesen")));
    // The result text was written for the second student, with the disclaimer first.
    ASSERT_EQ(a.writer.Anweisungen.size(), 1u);
    EXPECT_TRUE(
        a.writer.Anweisungen[0].params.at(0).toString().startsWith(TPruefungsAlgorithmus::Disclaimer));

    // An empty list writes nothing and shows nothing.
    Skriptiert b;
    bool angezeigt = false;
    TPruefungsAlgorithmus::setMeldungenAnzeige(
        [&](const QStringList &, const QString &) { angezeigt = true; });
    EXPECT_TRUE(b.Ausfuehren(true, QString(), ergebnis));
    TPruefungsAlgorithmus::setMeldungenAnzeige({});
    EXPECT_FALSE(angezeigt);
    EXPECT_TRUE(b.writer.Anweisungen.empty());
}

TEST(PruefungsAlgorithmus, FailedStatementDropsTheStudentAndIsListed)
{
    Skriptiert a;
    // Makes the recorder fail on the statement that stores the result text, which each student in
    // the list needs.
    a.writer.FehlerBei = QStringLiteral("PruefAlgoErgebnis");
    QString ergebnis;
    // Both students fail on their own: the two messages below show that the run went on to 6 after
    // 5 could not be saved.
    a.Ausfuehren(true, QStringLiteral("5,6"), ergebnis);
    // Nothing of a failed student may remain, not even statements that had gone through before the
    // failing one.
    EXPECT_TRUE(a.writer.Anweisungen.empty());
    EXPECT_EQ(a.Meldungen().filter(QStringLiteral("Fehler beim Speichern")).size(), 2);
}

// --- the choice of the rule by the key ---------------------------------------------------------

struct DispatchFall
{
    const char *titel;
    const char *krz;
    const char *art;
    const char *schulform;
    const char *gliederung;
    const char *jahrgang;
    const char *pruefOrdnung;
    std::vector<std::pair<const char *, double>> faecher;
    // Fixed answer for the scripted rule; when empty, the grades in faecher decide.
    const char *fest;
    // The rule expected to be called first; empty means that no rule may be called at all.
    const char *regel;
    const char *ergebnis;
    // Whether FAbbruch must be set once the option is done.
    bool abbruch;
    QStringList geschrieben;
    QStringList meldungen; // expected among the messages
    bool wiederholung = false;
    const char *detail = "";
};

TEST(AllgPruefungsAlgorithmus, DispatchTable)
{
    const QString np = QStringLiteral("Mathematik ist mögliches Nachprüfungsfach");
    // Row "3 re-examination in grade 8" traced: Mathematik with 5 makes VersetzungGY answer "N";
    // the search tries it as 4, the rule then gives "V", and the result becomes "NP". The subject
    // list is written first, then the mark, then AbschlussArt=3. In grade 6 the same 5 leads to a
    // plain "N" without a search. The answer "NONP" also ends as "N" and suppresses the search, so
    // no MoeglNPFaecher statement is expected.
    const DispatchFall faelle[] = {
        {"1 Gesamtschule prognosis",
         "GE/APO-SI05/FOR",
         "A",
         "GE",
         "GE",
         "10",
         "APO-SI",
         {},
         "",
         "AbschlussGE",
         "",
         true,
         {},
         {}},
        {"2 KV5",
         "GY/APO-SI05/KV5",
         "V",
         "GY",
         "GY",
         "05",
         "APO-SI",
         {},
         "",
         "",
         "V",
         false,
         L({"LA VersetzungKrz=V", "LA AbschlussArt=0, Abschluss=NULL"}),
         L({"Erprobungsstufe: Wechsel in Klasse 6"})},
        {"3 GY grade 10 promoted",
         "GY/APO-SI05/V6-10",
         "V",
         "GY",
         "GY",
         "10",
         "APO-SI",
         {{"Deutsch", 3}},
         "",
         "VersetzungGY",
         "V",
         true,
         L({"LA VersetzungKrz=V", "LA AbschlussArt=0, Abschluss=NULL",
            "LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=GY/APO-SI05/MSAQ-E"}),
         L({"Berechtigung zum Besuch der Einführungsphase (G9) erreicht"})},
        {"3 GY8 grade 9 promoted",
         "GY/APO-SI05/V6-10",
         "V",
         "GY",
         "GY",
         "09",
         "APO-SI",
         {{"Deutsch", 3}},
         "",
         "VersetzungGY",
         "V",
         true,
         L({"LA VersetzungKrz=V", "LA AbschlussArt=0, Abschluss=NULL",
            "LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=GY/APO-SI05/VSZ9"}),
         L({"Berechtigung zum Besuch der Einführungsphase (G8) erreicht"}),
         false,
         "GY8"},
        {"3 re-examination in grade 8",
         "GY/APO-SI05/MSAQ-E",
         "V",
         "GY",
         "GY",
         "08",
         "APO-SI",
         {{"Deutsch", 3}, {"Mathematik", 5}},
         "",
         "VersetzungGY",
         "NP",
         false,
         L({"LA MoeglNPFaecher=Mathematik", "LA VersetzungKrz=NP", "LA AbschlussArt=3, Abschluss=NULL"}),
         {np}},
        {"3 no search in grade 6",
         "GY/APO-SI05/V6-10",
         "V",
         "GY",
         "GY",
         "06",
         "APO-SI",
         {{"Mathematik", 5}},
         "",
         "VersetzungGY",
         "N",
         false,
         L({"LA VersetzungKrz=N", "LA AbschlussArt=0, Abschluss=NULL"}),
         {}},
        {"4 EF into Q1",
         "GY/APO-GOStG9/V12",
         "V",
         "GY",
         "GY",
         "EF",
         "APO-GOSt(B)10/G8",
         {{"Mathematik", 5}},
         "",
         "VersetzungEFQ1",
         "N",
         false,
         {},
         {}},
        {"4 repeating student",
         "GY/APO-GOStG9/V12",
         "V",
         "GY",
         "GY",
         "EF",
         "APO-GOSt/G9",
         {{"Mathematik", 5}},
         "",
         "VersetzungOberstufe",
         "N",
         false,
         L({"LA AbschlussArt=0, Abschluss=NULL", "S EntlassArt=P, Entlassjahrgang_ID=9",
            "LA VersetzungKrz=N"}),
         L({"Keine Nachprüfung möglich, da Jahrgang wiederholt wird"}),
         true},
        {"4 no valid course set",
         "GE/APO-GOSt02/V12",
         "V",
         "GE",
         "GE",
         "EF",
         "APO-GOSt",
         {},
         "?",
         "VersetzungOberstufe",
         "?",
         false,
         L({"LA VersetzungKrz=NULL"}),
         {}},
        {"5 Realschule grade 6",
         "R/APO-SI05/V6",
         "V",
         "R",
         "R",
         "06",
         "APO-SI",
         {{"Mathematik", 5}},
         "",
         "VersetzungR",
         "N",
         false,
         L({"LA VersetzungKrz=N", "LA AbschlussArt=0, Abschluss=NULL"}),
         {}},
        {"6 Realschule grade 9 promoted",
         "R/APO-SI05/V7-9",
         "V",
         "R",
         "R",
         "09",
         "APO-SI",
         {{"Deutsch", 2}},
         "",
         "VersetzungR",
         "V",
         true,
         L({"LA VersetzungKrz=V", "LA AbschlussArt=0, Abschluss=NULL",
            "LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=R/APO-SI05/AGZ_MESA_MV"}),
         L({"Abgangszeugnis mit Gleichstellung zum Ersten Schulabschluss (mit Versetzungsvermerk) "
            "erreicht"})},
        {"7 Hauptschule grade 6",
         "H/APO-SI05/V6-8",
         "V",
         "H",
         "H",
         "06",
         "APO-SI",
         {{"Mathematik", 5}},
         "",
         "VersetzungH",
         "N",
         false,
         L({"LA VersetzungKrz=N", "LA AbschlussArt=0, Abschluss=NULL"}),
         {}},
        {"8 Hauptschule 10A missed",
         "H/APO-SI05/V9(10A)",
         "V",
         "H",
         "H",
         "09",
         "APO-SI",
         {{"Mathematik", 6}},
         "",
         "VersetzungH",
         "N",
         true,
         L({"LA MoeglNPFaecher=NULL", "LA AbschlussArt=2, Abschluss=NULL", "LA VersetzungKrz=N"}),
         L({"Keine möglichen Nachprüfungsfächer gefunden"})},
        {"8 Hauptschule 10A re-examination",
         "H/APO-SI05/V9(10A)_ESA",
         "V",
         "H",
         "H",
         "09",
         "APO-SI",
         {{"Mathematik", 5}},
         "",
         "VersetzungH",
         "NP",
         true,
         L({"LA MoeglNPFaecher=Mathematik", "LA AbschlussArt=3, Abschluss=NULL", "LA VersetzungKrz=NP"}),
         {np}},
        {"9 ESA reached",
         "R/APO-SI05/ESA",
         "A",
         "R",
         "R",
         "09",
         "APO-SI",
         {{"Deutsch", 3}},
         "",
         "PruefeESA",
         "A",
         false,
         L({"LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=R/APO-SI05/ESA"}),
         {}},
        {"9 ESA missed",
         "GY/APO-SI05/ESA",
         "A",
         "GY",
         "GY",
         "09",
         "APO-SI",
         {{"Deutsch", 6}},
         "",
         "PruefeESA",
         "N",
         true,
         L({"LA AbschlussArt=2, Abschluss=NULL"}),
         {}},
        {"9 ESA at a Gesamtschule: the search has no trial rule for the key",
         "R/APO-SI05/ESA",
         "A",
         "GE",
         "GE",
         "10",
         "APO-SI",
         {{"Mathematik", 4}},
         "",
         "PruefeESA",
         "A",
         false,
         L({"LA MoeglNPFaecher=NULL", "LA AbschlussArt=2, Abschluss=NULL", "LA VersetzungKrz=N"}),
         L({"Keine möglichen Nachprüfungsfächer gefunden"})},
        {"10 class 10B without search",
         "H/APO-SI05/V9(10B)",
         "V",
         "H",
         "H",
         "09",
         "APO-SI",
         {{"Mathematik", 5}},
         "NONP",
         "Versetzung10B",
         "N",
         false,
         L({"LA VersetzungKrz=N", "LA AbschlussArt=2, Abschluss=NULL"}),
         {}},
        {"11 EESA reached",
         "H/APO-SI05/EESA",
         "A",
         "H",
         "H",
         "10",
         "APO-SI",
         {{"Deutsch", 3}},
         "",
         "PruefeEESA",
         "A",
         false,
         L({"LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=H/APO-SI05/EESA", "LA VersetzungKrz=A"}),
         {}},
        {"11 EESA missed at GY",
         "GY/APO-SI05/EESA",
         "A",
         "GY",
         "GY",
         "10",
         "APO-SI",
         {{"Deutsch", 6}},
         "",
         "PruefeEESA",
         "N",
         true,
         L({"LA VersetzungKrz=N", "LA AbschlussArt=2, Abschluss=NULL"}),
         {}},
        {"11 learning area missing",
         "R/APO-SI05/EESA",
         "A",
         "R",
         "R",
         "10",
         "APO-SI",
         {{"Deutsch", 3}},
         "I",
         "PruefeEESA",
         "I",
         false,
         L({"LA VersetzungKrz=A"}),
         {}},
        {"12 MSA missed gives EESA",
         "R/APO-SI05/MSA",
         "A",
         "R",
         "R",
         "10",
         "APO-SI",
         {{"Mathematik", 6}},
         "",
         "PruefeMSA",
         "N",
         true,
         L({"LA MoeglNPFaecher=NULL", "LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=R/APO-SI05/EESA",
            "LA VersetzungKrz=A"}),
         {}},
        {"12 Hauptschule MSA outside 10B",
         "H/APO-SI05/FOR",
         "A",
         "H",
         "H",
         "10",
         "H/APO-SI05/10A",
         {},
         "",
         "",
         "",
         false,
         {},
         {}},
        {"12 Hauptschule MSA in 10B",
         "H/APO-SI05/FOR",
         "A",
         "H",
         "H",
         "10",
         "H/APO-SI05/10B",
         {{"Deutsch", 3}},
         "",
         "PruefeMSA",
         "A",
         false,
         L({"LA AbschlIstPrognose=-, AbschlussArt=1, Abschluss=H/APO-SI05/FOR", "LA VersetzungKrz=A"}),
         {}},
        {"13 MSAQ missed at GE",
         "R/APO-SI05/MSAQ-E",
         "A",
         "GE",
         "GE",
         "10",
         "APO-SI",
         {{"Mathematik", 5}},
         "",
         "PruefeMSAQ",
         "N",
         true,
         L({"LA MoeglNPFaecher=NULL", "LA AbschlussArt=2, Abschluss=NULL", "LA VersetzungKrz=A"}),
         {}},
        {"14 unknown key",
         "XY/APO/UNBEKANNT",
         "V",
         "GY",
         "GY",
         "08",
         "APO-SI",
         {{"Deutsch", 3}},
         "",
         "",
         "",
         false,
         {},
         {}},
    };
    for (const DispatchFall &f : faelle) {
        SCOPED_TRACE(f.titel);
        // A new instance per row, so that messages, statements and a "V" already written do not
        // carry over.
        Skriptiert a;
        a.setSchulform(QLatin1String(f.schulform));
        a.FSchulgliederung = QLatin1String(f.gliederung);
        a.FSchulgliederungDetail = QLatin1String(f.detail);
        a.FJahrgang = QLatin1String(f.jahrgang);
        a.fPruefOrdnung = QLatin1String(f.pruefOrdnung);
        a.fTeilPruefOrdKrz = QLatin1String(f.krz);
        a.FPruefungsArt = QLatin1String(f.art);
        a.FWiederholung = f.wiederholung;
        a.FVolljaehrig = true;
        a.fSchuelerName = QStringLiteral("Muster, Max (8a)");
        // The limit for qualifications is 5 at "GY" and 4 elsewhere. This is why a single 4 in
        // Mathematik already counts as a deficit in the ESA row for "GE".
        a.FGrenznote = a.FSchulform == QLatin1String("GY") ? 5.0 : 4.0;
        a.fest = QLatin1String(f.fest);
        for (const auto &[name, note] : f.faecher)
            a.fach(QString::fromUtf8(name), note);
        QString ergebnis;
        a.TeilPruefOrdAusfuehren(ergebnis);
        EXPECT_EQ(ergebnis, QLatin1String(f.ergebnis));
        EXPECT_EQ(a.FAbbruch, f.abbruch);
        EXPECT_EQ(a.geschrieben(), f.geschrieben);
        // Only the first call is compared, because the search calls the rule again for its trials.
        // On an empty list value(0) gives an empty text, so a rule that was not called fails the
        // comparison instead of ending the test.
        if (*f.regel)
            EXPECT_EQ(a.aufgerufen.value(0), QLatin1String(f.regel));
        else
            EXPECT_TRUE(a.aufgerufen.isEmpty());
        for (const QString &m : f.meldungen)
            EXPECT_TRUE(a.slMsg.contains(m)) << m.toStdString();
        // A key counts as unsupported when neither a rule nor a result is expected. KV5 calls no
        // rule but gives "V", and the prognosis calls AbschlussGE without a result, so neither is
        // listed. The Hauptschule MSA key outside 10B is listed although the same key works in
        // 10B.
        const bool unbekannt = *f.regel == 0 && *f.ergebnis == 0;
        EXPECT_EQ(a.FPONichtUnterstuetzt.contains(QLatin1String(f.krz)), unbekannt);
    }
}

TEST(AllgPruefungsAlgorithmus, MsaqRunsWithLimitThreeAndLeavesFour)
{
    Skriptiert a;
    a.setSchulform(QStringLiteral("R"));
    a.FSchulgliederung = QStringLiteral("R");
    a.FJahrgang = QStringLiteral("10");
    a.fPruefOrdnung = QStringLiteral("APO-SI");
    a.fTeilPruefOrdKrz = QStringLiteral("R/APO-SI05/MSAQ-E");
    a.FPruefungsArt = QStringLiteral("A");
    // The 2 stays below the limit of 3, so the rule passes at once and the limit can be checked
    // without a search in between.
    a.fach(QStringLiteral("Deutsch"), 2);
    QString ergebnis;
    a.TeilPruefOrdAusfuehren(ergebnis);
    // The stricter limit holds only during the rule. Afterwards FGrenznote must be 4 again, or
    // options that run later would count a 3 as a deficit.
    EXPECT_EQ(a.grenzeMSAQ, 3.0);
    EXPECT_EQ(a.FGrenznote, 4.0);
}

// --- re-examination search ---------------------------------------------------------------------

struct SucheFall
{
    const char *titel;
    const char *art;
    const char *jahrgang;
    // Becomes FGrenznote; it decides for qualifications which grades are tried and when the
    // scripted rule fails.
    double grenze;
    std::vector<std::tuple<const char *, double, const char *>> faecher; // name, grade, Prf10Fach
    const char *gefunden;
};

TEST(AllgPruefungsAlgorithmus, NachpruefungMoeglichTable)
{
    // A trial raises one subject by one grade and asks the rule again. A single 5 becomes 4 and
    // passes, a 6 would still be a 5, and with a 5 next to a 6 one deficit remains whichever is
    // raised. For a qualification with limit 4 the 4 is tried as 3. The mark "+" for a central
    // examination subject shuts it out in grade 10 but not in grade 9.
    const SucheFall faelle[] = {
        {"one 6 only", "V", "08", 5, {{"Mathematik", 6, "-"}, {"Deutsch", 3, "-"}}, ""},
        {"a 5 besides a 6", "V", "08", 5, {{"Mathematik", 6, "-"}, {"Deutsch", 5, "-"}}, ""},
        {"one 5", "V", "08", 5, {{"Mathematik", 5, "-"}, {"Deutsch", 3, "-"}}, "Mathematik"},
        {"central examination subject in grade 10", "V", "10", 5, {{"Mathematik", 5, "+"}}, ""},
        {"central examination subject in grade 9", "V", "09", 5, {{"Mathematik", 5, "+"}}, "Mathematik"},
        {"qualification, limit 5: a 4 is not tried", "A", "10", 5, {{"Deutsch", 4, "-"}}, ""},
        {"qualification, limit 4: a 4 is tried as 3", "A", "10", 4, {{"Deutsch", 4, "-"}}, "Deutsch"},
        {"only grades at the limit are tried",
         "A",
         "10",
         4,
         {{"Deutsch", 4, "-"}, {"Englisch", 2, "-"}, {"Mathematik", 3, "-"}},
         "Deutsch"},
        {"other kinds try nothing", "F", "10", 4, {{"Deutsch", 5, "-"}}, ""},
    };
    for (const SucheFall &f : faelle) {
        SCOPED_TRACE(f.titel);
        Skriptiert a;
        a.FJahrgang = QLatin1String(f.jahrgang);
        a.FPruefungsArt = QLatin1String(f.art);
        a.FGrenznote = f.grenze;
        // The search picks its trial rule by this key, so the key has to fit the kind: a promotion
        // key for "V", a qualification key for the rest.
        a.fTeilPruefOrdKrz = QLatin1String(*f.art == 'V' ? "GY/APO-SI05/V6-10" : "R/APO-SI05/MSA");
        a.fSchuelerName = QStringLiteral("Muster, Max (8a)");
        for (const auto &[name, note, prf] : f.faecher)
            a.fach(QString::fromUtf8(name), note).Prf10Fach = QLatin1String(prf);
        // The Prf10Fach mark was set after fach() had made its copy. Copying the table again gives
        // both the same marks before the search reads them.
        a.fCS = a.fC0;
        const bool gefunden = a.NachpruefungMoeglich();
        EXPECT_EQ(gefunden, *f.gefunden != 0);
        EXPECT_EQ(a.FNPFaecher, QString::fromUtf8(f.gefunden));
        // Both switches must be back after the search, whether or not it found a subject.
        // Otherwise later rules would count as trials and later messages would be lost.
        EXPECT_FALSE(a.FNachprFaecherErmitteln);
        EXPECT_TRUE(a.FMeldungAktiv);
        // The trials themselves write nothing; the one statement is the list of subjects found, or
        // NULL, which removes a list from an earlier run.
        ASSERT_EQ(a.writer.Anweisungen.size(), 1u);
        EXPECT_EQ(a.geschrieben().first(), gefunden ? QStringLiteral("LA MoeglNPFaecher=") + a.FNPFaecher
                                                    : QStringLiteral("LA MoeglNPFaecher=NULL"));
        if (gefunden)
            EXPECT_TRUE(a.slMsg.contains(a.FNPFaecher + QStringLiteral(" ist mögliches Nachprüfungsfach")));
        else
            EXPECT_TRUE(a.slMsg.contains(QStringLiteral("Keine möglichen Nachprüfungsfächer gefunden")));
    }
}

// --- deficits that were not warned -------------------------------------------------------------

struct NichtGemahntFall
{
    const char *titel;
    // The core subjects go to fC1 and the others to fC0, the split that the selection expects.
    std::vector<std::tuple<const char *, double, const char *>> kern, andere; // Fach, grade, Gemahnt
    bool volljaehrig;
    const char *angehoben; // subject raised to 4, "" for none
};

TEST(AllgPruefungsAlgorithmus, NichtGemahnteIgnorierenPickOrder)
{
    // At most one subject is raised. A core 6 comes first (M before D and BI), and of two core 5s
    // the one sorting last is taken. A single core 5 goes before one other 6 or two other 5s, but
    // two other 6s or three other 5s take precedence over it, and there again the last one wins:
    // CH and EK.
    const NichtGemahntFall faelle[] = {
        {"two core 5s: the one sorting last", {{"D", 5, "-"}, {"M", 5, "-"}}, {}, false, "M"},
        {"core 5 before another 6", {{"D", 5, "-"}}, {{"BI", 6, "-"}}, false, "D"},
        {"of age: nothing", {{"D", 5, "-"}}, {}, true, ""},
        {"warned: nothing", {{"D", 5, "+"}}, {{"BI", 6, "+"}}, false, ""},
        {"single 6 among the others", {}, {{"BI", 6, "-"}}, false, "BI"},
        {"core 6 first", {{"D", 5, "-"}, {"M", 6, "-"}}, {{"BI", 6, "-"}}, false, "M"},
        {"two other 6s", {{"D", 5, "-"}}, {{"BI", 6, "-"}, {"CH", 6, "-"}}, false, "CH"},
        {"three other 5s", {{"D", 5, "-"}}, {{"BI", 5, "-"}, {"CH", 5, "-"}, {"EK", 5, "-"}}, false, "EK"},
        {"one core 5, two other 5s", {{"D", 5, "-"}}, {{"BI", 5, "-"}, {"CH", 5, "-"}}, false, "D"},
    };
    for (const NichtGemahntFall &f : faelle) {
        SCOPED_TRACE(f.titel);
        Skriptiert a;
        a.FVolljaehrig = f.volljaehrig;
        for (const auto &[fach, note, gemahnt] : f.kern)
            a.fach(QLatin1String(fach), note, QLatin1String(gemahnt), &a.fC1).Fach = QLatin1String(fach);
        for (const auto &[fach, note, gemahnt] : f.andere)
            a.fach(QLatin1String(fach), note, QLatin1String(gemahnt)).Fach = QLatin1String(fach);
        for (auto &z : a.fCS) // the saved copy carries the same abbreviations
            z.Fach = z.Fachname;
        a.NichtGemahnteIgnorieren();
        QStringList vier;
        for (const TFachTabelle *t : {&a.fC1, &a.fC0})
            for (const TFachZeile &z : *t)
                if (z.Note == 4.0)
                    vier << z.Fach;
        QStringList vierCS;
        for (const TFachZeile &z : a.fCS)
            if (z.Note == 4.0)
                vierCS << z.Fach;
        if (*f.angehoben) {
            EXPECT_EQ(vier, QStringList{QLatin1String(f.angehoben)});
            // The saved copy must be raised as well, or the deficit would return as soon as the
            // working set is restored from it.
            EXPECT_EQ(vierCS, vier);
            EXPECT_EQ(a.FInfoNichtGemahnt,
                      QStringLiteral(
                          "Die nicht ausreichende Leistung im Fach \"%1\" wurde nicht berücksichtigt, da "
                          "die Minderleistung nicht gemahnt wurde.")
                          .arg(QLatin1String(f.angehoben)));
        } else {
            // When nothing is raised, the note for the message header must stay empty too.
            EXPECT_TRUE(vier.isEmpty());
            EXPECT_TRUE(a.FInfoNichtGemahnt.isEmpty());
        }
    }
}

// --- final grades of the central examination ---------------------------------------------------

struct ZP10Fall
{
    const char *titel;
    // 'M' decides who needs an oral examination, 'A' works out the final grades, and 'U' copies
    // them to the report grades.
    char modus;
    // An unset value and 999 differ. Without an oral value there is no oral examination, while 999
    // says that there is one whose grade has not been entered yet.
    std::optional<double> vornote, pruefung, muendlich;
    std::optional<int> abschluss;
    QStringList geschrieben;
    QStringList meldungen;
};

TEST(PruefungsAlgorithmus, ZP10FiguresTable)
{
    // The two statements that begin each run in mode 'M': all marks are set back, and oral grades
    // are cleared except where MdlPruefungFW is "+". New marks are written only after that, so
    // running the mode again starts from a clean state.
    const QStringList m = L({"UPDATE SchuelerZP10 SET MdlPruefung=- WHERE Schueler_ID=3",
                             "UPDATE SchuelerZP10 SET NoteMuendlich=NULL WHERE Schueler_ID=3 AND "
                             "(MdlPruefungFW IS NULL OR MdlPruefungFW<>+)"});
    // A gap of 3 between 2 and 5 demands an oral examination, a gap of 2 does not. Without one, 2
    // and 4 average to 3, but 3 and 4 give 3.5, which is left to the examiners unless a final
    // grade is entered. With an oral grade the three do not weigh the same: 3, 2, 2 and 3, 3, 1
    // both add up to 7, yet give 2 and 3.
    const ZP10Fall faelle[] = {
        {"2 and 5: oral examination", 'M', 2.0, 5.0, std::nullopt, 999,
         m + L({"UPDATE SchuelerZP10 SET MdlPruefung=+ WHERE Schueler_ID=3 AND Fach_ID=101"}),
         L({"Abweichung Vornote/Prüfungsnote:", "Mathematik: Vornote=2, Prüfungsnote=5"})},
        {"2 and 4: none", 'M', 2.0, 4.0, std::nullopt, 999, m, L({"Keine mündlichen Prüfungen notwendig"})},
        {"3 and 4 without oral grade: examiners",
         'A',
         3.0,
         4.0,
         std::nullopt,
         999,
         {},
         L({"Mathematik: Endnote muss noch zwischen Erst- und Zweitkorrektor abgestimmt werden"})},
        {"3 and 4 with a final grade entered", 'A', 3.0, 4.0, std::nullopt, 3, {}, {}},
        {"2 and 4: whole",
         'A',
         2.0,
         4.0,
         std::nullopt,
         999,
         L({"UPDATE SchuelerZP10 SET NoteAbschluss=3 WHERE Schueler_ID=3 AND Fach_ID=101"}),
         {}},
        {"2, 3, oral 1",
         'A',
         2.0,
         3.0,
         1.0,
         999,
         L({"UPDATE SchuelerZP10 SET NoteAbschluss=2 WHERE Schueler_ID=3 AND Fach_ID=101"}),
         {}},
        {"3, 2, oral 2",
         'A',
         3.0,
         2.0,
         2.0,
         999,
         L({"UPDATE SchuelerZP10 SET NoteAbschluss=2 WHERE Schueler_ID=3 AND Fach_ID=101"}),
         {}},
        {"3, 3, oral 1",
         'A',
         3.0,
         3.0,
         1.0,
         999,
         L({"UPDATE SchuelerZP10 SET NoteAbschluss=3 WHERE Schueler_ID=3 AND Fach_ID=101"}),
         {}},
        {"oral grade missing", 'A', 3.0, 3.0, 999.0, 999, {}, L({"Mündliche Noten unvollständig"})},
        {"written grade missing",
         'A',
         3.0,
         999.0,
         std::nullopt,
         999,
         {},
         L({"Mathematik: Vornote oder Prüfungsnote fehlt"})},
        {"not a written subject",
         'A',
         3.0,
         std::nullopt,
         std::nullopt,
         999,
         {},
         L({"Mathematik: Vornote oder Prüfungsnote fehlt"})},
        {"pre-grade missing",
         'A',
         std::nullopt,
         3.0,
         2.0,
         999,
         {},
         L({"Mathematik: Vornote oder Prüfungsnote fehlt"})},
        {"copy",
         'U',
         2.0,
         3.0,
         std::nullopt,
         3,
         // the grade's assignment also takes a projection mark off the row
         L({"update SchuelerLeistungsdaten set Hochrechnung=CASE WHEN HochrechnungStatus='E' THEN 0 ELSE "
            "Hochrechnung END, HochrechnungStatus=CASE WHEN HochrechnungStatus='E' THEN NULL ELSE "
            "HochrechnungStatus END, NotenKrz=3, NoteAbschlussBA=NULL where Fach_ID=101 and "
            "Abschnitt_ID=(select ID from SchuelerLernabschnittsdaten A where A.Schueler_ID=3 and "
            "A.Schuljahresabschnitts_ID=0 and A.WechselNr=0)"}),
         {}},
        {"copy with a final grade missing",
         'U',
         2.0,
         3.0,
         std::nullopt,
         999,
         {},
         L({"Abschlussnoten unvollständig"})},
    };
    for (const ZP10Fall &f : faelle) {
        SCOPED_TRACE(f.titel);
        Skriptiert a;
        a.fSchuelerName = QStringLiteral("Muster, Max (10a)");
        // Note serves as the pre-grade here. The other three figures are set through the
        // reference, so they exist only in the working row and not in the saved copy.
        TFachZeile &z = a.fach(QStringLiteral("Mathematik"), f.vornote);
        z.NoteSchr = f.pruefung;
        z.NoteMdl = f.muendlich;
        z.NoteAbschl = f.abschluss;
        a.ZP10ModusAusfuehren(QChar::fromLatin1(f.modus));
        QStringList geschrieben = a.geschrieben();
        EXPECT_EQ(geschrieben, f.geschrieben);
        for (const QString &meldung : f.meldungen)
            EXPECT_TRUE(a.slMsg.contains(meldung)) << meldung.toStdString();
        // When mode 'A' has no message to give it must stay silent, so not even a header may
        // appear. For the other modes only the listed messages are checked.
        if (f.meldungen.isEmpty() && f.modus == 'A') {
            EXPECT_EQ(a.slMsg.size(), 0);
        }
    }
}

// --- factory -----------------------------------------------------------------------------------

TEST(PruefungsAlgorithmus, FactoryChoosesTheRuleSetAndReappliesTheTerm)
{
    // The abbreviation alone does not decide: "V" with number "13" gives the school form "GE",
    // with "12" it stays "V". The other abbreviations become the school form unchanged.
    struct Fall
    {
        const char *krz, *nr, *schulform;
        bool gemacht;
    } faelle[] = {{"GY", "", "GY", true}, {"V", "13", "GE", true}, {"V", "12", "V", true},
                  {"BK", "", "BK", true}, {"SB", "", "SB", true},  {"WB", "", "WB", true}};
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.krz);
        auto a = PruefungsAlgorithmusNeu(QLatin1String(f.krz), QLatin1String(f.nr), nullptr);
        ASSERT_EQ(a != nullptr, f.gemacht);
        if (a) {
            // The vocational school forms get the vocational rule set, which registers itself.
            const bool bk = QLatin1String(f.schulform) == QLatin1String("BK") ||
                            QLatin1String(f.schulform) == QLatin1String("SB") ||
                            QLatin1String(f.schulform) == QLatin1String("WB");
            // The cast to the general rule set must fail for exactly the three vocational forms
            // and succeed for the rest.
            EXPECT_EQ(dynamic_cast<TAllgPruefungsAlgorithmus *>(a.get()) == nullptr, bk);
            EXPECT_EQ(a->Schulform(), QLatin1String(f.schulform));
        }
    }
    // The engine created here is shared and belongs to the module, not to the caller, so the test
    // must not delete the pointer.
    TPruefungsAlgorithmus *a = PruefungsAlgorithmusErzeugen(QStringLiteral("GY"), QString(), 11, nullptr, 2);
    ASSERT_NE(a, nullptr);
    TPruefungsAlgorithmus *b =
        PruefungsAlgorithmusErzeugen(QStringLiteral("V"), QStringLiteral("13"), 12, nullptr, 1, 60);
    // The second call returns the same object although the school form changes from "GY" to "GE".
    // Term, number of sections, lesson length and school form must all be taken over anew, since a
    // reused engine would otherwise go on with 11 and 2.
    EXPECT_EQ(a, b);
    EXPECT_EQ(b->SJA_ID(), 12);
    EXPECT_EQ(b->AnzahlAbschnitte(), 1);
    EXPECT_EQ(b->DauerUnterrichtseinheit(), 60);
    EXPECT_EQ(b->Schulform(), QStringLiteral("GE"));
    // After this call a and b point to an object that no longer exists and must not be used; the
    // accessor reports null from then on.
    PruefungsAlgorithmusFreigeben();
    EXPECT_EQ(PruefungsAlgorithmus(), nullptr);
}

TEST(PruefSchuelerDaten, VocationalSubjectWithoutAnyGradeIsLeftOutOutsideGroup1700)
{
    // The subject has no grade of any kind. In group 10 it is left out and raises FAnzLeer, the
    // number behind the warning about ungraded subjects; in group 1700 it is accepted and not
    // counted.
    for (int gruppe : {10, 1700}) {
        SCOPED_TRACE(gruppe);
        Skriptiert a;
        a.setSchulform(QStringLiteral("BK"));
        a.FSchulform = QStringLiteral("BK");
        // The vocational branch depends on this flag as well as on the school form, and the test
        // sets both before the subject is appended.
        a.FIst_BK = true;
        TFachEingabe e;
        e.Fach_ID = 1;
        e.Fach = QStringLiteral("D");
        e.Fachgruppe_ID = gruppe;
        a.FachHinzufuegen(e);
        EXPECT_EQ(a.fC0.Anzahl(), gruppe == 1700 ? 1 : 0);
        EXPECT_EQ(a.FAnzLeer, gruppe == 1700 ? 0 : 1);
    }
}
