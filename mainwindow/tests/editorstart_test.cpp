// Launching the remark editor: which phrase group, caption and limit it gets, who may open it,
// and what reaches the database afterwards. A stand-in editor answers as the user would.

#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/db/tests/dbtestsupport.h"
#include "mainwindow/editorstart.h"

namespace {

// Records what it was given and answers with the prepared lines (nothing: cancel).
struct StandIn : IBemerkungsEditor
{
    // Static because the editor object is made by the registered factory, where the test cannot
    // reach it. The values therefore outlive a test, and SetUp has to reset both.
    static inline std::optional<TEditorAuftrag> letzterAuftrag;
    static inline std::optional<QStringList> antwort;
    std::optional<QStringList> Bearbeiten(const TEditorAuftrag &auftrag) override
    {
        letzterAuftrag = auftrag;
        return antwort;
    }
};

// Sets up four small tables, one open query on each, and a context k that points to those queries.
// Tests change k, prepare an answer in StandIn, call ShowEditor or pmnuEditorClick, and then check
// the request, the result and the database.
class EditorStart : public testing::Test
{
protected:
    void SetUp() override
    {
        QString skip;
        ASSERT_TRUE(db.open(&skip));
        // Two triggers make writes observable. "zaehlen" adds one to Schreibzaehler for each
        // updated row of SchuelerLD_PSFachBem and of no other table, and "sperren" aborts an
        // update that sets ZeugnisBem to "Gesperrt", which gives a test a save that fails on
        // demand.
        for (const char *sql : {
                 "create table SchuelerLD_PSFachBem (ID integer primary key, ASV text, LELS text, AUE text, "
                 "ESF text, BemerkungFSP text, BemerkungVersetzung text)",
                 "create table SchuelerLernabschnittsdaten (ID integer primary key, ZeugnisBem text, "
                 "ASDJahrgang text)",
                 "create table SchuelerLeistungsdaten (ID integer primary key, FachKrz text, Lernentw text)",
                 "create table SchuelerVermerke (ID integer primary key, VermerkArt_ID integer, Bemerkung "
                 "text)",
                 "create table Schreibzaehler (n integer)",
                 "insert into Schreibzaehler values (0)",
                 "create trigger zaehlen after update on SchuelerLD_PSFachBem begin "
                 "update Schreibzaehler set n = n + 1; end",
                 "create trigger sperren before update on SchuelerLernabschnittsdaten "
                 "when new.ZeugnisBem = 'Gesperrt' begin select raise(abort, 'gesperrt'); end",
                 "insert into SchuelerLD_PSFachBem (ID, ASV, ESF) values (1, 'Fleißig', 'Gymnasium')",
                 "insert into SchuelerLernabschnittsdaten values (1, 'Alt', '07')",
                 "insert into SchuelerLeistungsdaten values (1, 'D', null)",
                 "insert into SchuelerVermerke values (1, null, 'ohne Art'), (2, 3, 'mit Art')",
             })
            ASSERT_TRUE(db.conn.execute(QString::fromUtf8(sql)))
                << sql << db.conn.lastErrorText().toStdString();

        // Opened after the inserts, so each query stands on its first row. The context gets plain
        // pointers, and the fixture keeps ownership.
        bem = oeffne("select * from SchuelerLD_PSFachBem");
        abschnitt = oeffne("select * from SchuelerLernabschnittsdaten");
        leistung = oeffne("select * from SchuelerLeistungsdaten");
        vermerk = oeffne("select * from SchuelerVermerke");

        k.Benutzer.Angemeldet = true;
        k.Benutzer.IstAdmin = true;
        k.VorNachname = QStringLiteral("Anna Berg");
        k.Name = QStringLiteral("Berg");
        k.Vorname = QStringLiteral("Anna");
        k.Geschlecht = QStringLiteral("4");
        // Five different limits, so that a mix-up shows: ASV is expected to get 500, ESF 800 and
        // ZeugnisBem 900.
        k.Laengen = {500, 600, 700, 800, 900};
        k.Bemerkungen = bem.get();
        k.Lernabschnitt = abschnitt.get();
        k.Leistung = leistung.get();
        k.Vermerk = vermerk.get();

        programm = EditorHolen();
        EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR),
                           [](QWidget *) { return std::make_unique<StandIn>(); });
        StandIn::letzterAuftrag.reset();
        StandIn::antwort.reset();
    }
    // the program's own editor comes back for the tests after this one
    void TearDown() override { EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), programm); }
    // The factory that was registered before the test; empty if there was none.
    EditorFabrik programm;

    // Reports a failed open but still returns the query, so the pointers in the context are never
    // null.
    std::unique_ptr<db::Query> oeffne(const char *sql)
    {
        auto q = std::make_unique<db::Query>(&db.conn);
        q->setSql(QString::fromLatin1(sql));
        EXPECT_TRUE(q->open()) << sql;
        return q;
    }
    // Asks the database directly and not the open query, whose row could still hold an edit that
    // was not saved.
    QVariant wert(const QString &sql) { return db.conn.scalar(sql); }
    int schreibvorgaenge() { return wert(QStringLiteral("select n from Schreibzaehler")).toInt(); }

    // Declared before the queries because members are destroyed in reverse order: the queries use
    // this connection and have to go first.
    dbtest::TestDatabase db{dbtest::Backend::SQLite};
    std::unique_ptr<db::Query> bem, abschnitt, leistung, vermerk;
    TEditorKontext k;
};

TEST_F(EditorStart, FieldOpensItsGroupCaptionAndLimit)
{
    struct Fall
    {
        const char *feld;
        TSchulForm schulform;
        const char *gruppe;
        const char *titel;
        // Without a value the editor gets no limit, as for the subject remark.
        std::optional<int> max;
    };
    // The group follows from the field, while the caption can also depend on the school form:
    // Lernentw has one wording under sfGY and another under sfBK. Its "D" is the FachKrz of the
    // current grade row. BemerkungFSP and BemerkungVersetzung are expected with the same 500 as
    // ASV.
    const Fall faelle[] = {
        {"ESF", sfG, "ÜG45", "Anna Berg: Empfehlung für die Fortsetzung der Schullaufbahn", 800},
        {"ASV", sfGY, "ASV", "Anna Berg: Arbeits- und Sozialverhalten", 500},
        {"ZeugnisBem", sfG, "ZB", "Anna Berg: Zeugnisbemerkung", 900},
        {"BemerkungFSP", sfG, "FSP", "Anna Berg: Bemerkung zum Förderschwerpunkt", 500},
        {"BemerkungVersetzung", sfG, "VERS", "Anna Berg: Bemerkung zur Versetzung", 500},
        {"Lernentw", sfGY, "FACH", "Anna Berg: Fachbezogene Lernentwicklung in D", std::nullopt},
        {"Lernentw", sfBK, "FACH", "Anna Berg: Fachbezogene Zusatzinformation in D", std::nullopt},
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.feld);
        k.Schulform = f.schulform;
        EXPECT_EQ(ShowEditor(QString::fromLatin1(f.feld), k), TEditorErgebnis::Abgebrochen);
        // Has to stop here if no request arrived, since the next line dereferences it.
        ASSERT_TRUE(StandIn::letzterAuftrag);
        const TEditorAuftrag &a = *StandIn::letzterAuftrag;
        EXPECT_EQ(a.FloskelObergruppe, QString::fromUtf8(f.gruppe));
        EXPECT_EQ(a.Titel, QString::fromUtf8(f.titel));
        EXPECT_EQ(a.MaxZeichen, f.max);
        EXPECT_EQ(a.IstGrundschule, f.schulform == sfG);
        EXPECT_EQ(a.SchuelerVorName, QStringLiteral("Anna"));
    }
    // The last request is the one for Lernentw. Its subject comes from the grade row and its year
    // "07" from the ASDJahrgang of the section row.
    EXPECT_EQ(StandIn::letzterAuftrag->Fach, QStringLiteral("D"));
    EXPECT_EQ(StandIn::letzterAuftrag->Jahrgang, QStringLiteral("07"));
    EXPECT_EQ(schreibvorgaenge(), 0) << "cancelling writes nothing";
}

// The cases build on one another: "Gesperrt" must leave the "Neu" that the case before it stored.
TEST_F(EditorStart, WhatTheEditorReturnsIsStoredByField)
{
    struct Fall
    {
        const char *feld;
        QStringList zeilen;
        TEditorErgebnis ergebnis;
        const char *abfrage;
        QVariant erwartet;
    };
    // Outer white space does not count as a change, so " Fleißig " with a line holding a tab
    // equals the stored "Fleißig". Text of blanks alone is stored as NULL, which removes the
    // "Gymnasium" from SetUp. Otherwise the lines are joined with CR LF and saved as typed,
    // including the trailing blank in "Zeile 2 ".
    const Fall faelle[] = {
        {"ASV",
         {" Fleißig ", "\t"},
         TEditorErgebnis::Unveraendert,
         "select ASV from SchuelerLD_PSFachBem",
         QStringLiteral("Fleißig")},
        {"ESF", {"  ", ""}, TEditorErgebnis::Gespeichert, "select ESF from SchuelerLD_PSFachBem", QVariant()},
        {"LELS",
         {"Zeile 1", "Zeile 2 "},
         TEditorErgebnis::Gespeichert,
         "select LELS from SchuelerLD_PSFachBem",
         QStringLiteral("Zeile 1\r\nZeile 2 ")},
        {"BemerkungFSP",
         {"Sprache"},
         TEditorErgebnis::Gespeichert,
         "select BemerkungFSP from SchuelerLD_PSFachBem",
         QStringLiteral("Sprache")},
        {"ZeugnisBem",
         {"Neu"},
         TEditorErgebnis::Gespeichert,
         "select ZeugnisBem from SchuelerLernabschnittsdaten",
         QStringLiteral("Neu")},
        {"ZeugnisBem",
         {"Gesperrt"},
         TEditorErgebnis::Fehler,
         "select ZeugnisBem from SchuelerLernabschnittsdaten",
         QStringLiteral("Neu")},
        {"Lernentw",
         {"Liest gern"},
         TEditorErgebnis::Gespeichert,
         "select Lernentw from SchuelerLeistungsdaten",
         QStringLiteral("Liest gern")},
    };
    // The expected trigger count. ESF, LELS and BemerkungFSP raise it, so it ends at 3; the other
    // saves go to tables without the counting trigger.
    int schreiben = 0;
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.feld);
        StandIn::antwort = f.zeilen;
        EXPECT_EQ(ShowEditor(QString::fromLatin1(f.feld), k), f.ergebnis);
        const QVariant ist = wert(QString::fromLatin1(f.abfrage));
        // NULL is compared separately because toString() gives an empty string for it, which would
        // hide the difference between NULL and stored empty text.
        EXPECT_EQ(ist.isNull(), f.erwartet.isNull());
        if (!f.erwartet.isNull()) {
            EXPECT_EQ(ist.toString(), f.erwartet.toString());
        }
        if (f.ergebnis == TEditorErgebnis::Gespeichert &&
            QString::fromLatin1(f.abfrage).contains("PSFachBem"))
            ++schreiben;
        EXPECT_EQ(schreibvorgaenge(), schreiben) << "unchanged text writes nothing";
    }
    EXPECT_EQ(abschnitt->state(), db::DatasetState::Browse) << "a failed post leaves no row half-edited";
    EXPECT_EQ(bem->fieldByName(QStringLiteral("LELS"))->asString(), QStringLiteral("Zeile 1\r\nZeile 2 "))
        << "the remark row is read again";
}

TEST_F(EditorStart, NoteRemarkNeedsAKindAndARight)
{
    struct Fall
    {
        // ID of the note row to stand on: row 1 has no VermerkArt_ID, row 2 has kind 3.
        int vermerk;
        bool admin;
        int recht;
        TEditorErgebnis ergebnis;
    };
    const Fall faelle[] = {
        {1, true, 0, TEditorErgebnis::NichtErlaubt}, // no kind: not even an administrator
        {2, false, 14, TEditorErgebnis::Gespeichert},
        {2, false, 12, TEditorErgebnis::Gespeichert},
        {2, false, 22, TEditorErgebnis::NichtErlaubt}, // class-teacher right without the class
    };
    for (const Fall &f : faelle) {
        SCOPED_TRACE(f.recht);
        k.Benutzer.IstAdmin = f.admin;
        k.Benutzer.Rechte = {f.recht};
        // The editor works on the query's current row, so moving the cursor is what chooses the
        // note.
        ASSERT_TRUE(vermerk->locate(QStringLiteral("ID"), f.vermerk));
        // Cleared in every round; a request left from the round before would look like an opened
        // editor.
        StandIn::letzterAuftrag.reset();
        // The text carries the right's number, so the final value tells which round wrote last.
        StandIn::antwort = QStringList{QStringLiteral("Neu %1").arg(f.recht)};
        EXPECT_EQ(ShowEditor(QStringLiteral("BemerkungSchuelerVermerke"), k), f.ergebnis);
        EXPECT_EQ(StandIn::letzterAuftrag.has_value(), f.ergebnis != TEditorErgebnis::NichtErlaubt)
            << "a refused remark never opens the editor";
    }
    EXPECT_EQ(wert(QStringLiteral("select Bemerkung from SchuelerVermerke where ID=1")).toString(),
              QStringLiteral("ohne Art"));
    // "Neu 12" and not "Neu 22": the last round was refused and wrote nothing.
    EXPECT_EQ(wert(QStringLiteral("select Bemerkung from SchuelerVermerke where ID=2")).toString(),
              QStringLiteral("Neu 12"));
}

// Covers the way in from the form, where a memo's name is translated to a field, and then the
// conditions that stop the editor from opening.
TEST_F(EditorStart, MemosAndTheRegistry)
{
    StandIn::antwort = QStringList{QStringLiteral("Empfehlung")};
    // The memo maps to the field ESF, which is why the phrase group is the same as in the field
    // test.
    EXPECT_EQ(pmnuEditorClick(QStringLiteral("mmoEmpfFOrtsAktHJPr"), k), TEditorErgebnis::Gespeichert);
    EXPECT_EQ(StandIn::letzterAuftrag->FloskelObergruppe, QStringLiteral("ÜG45"));
    EXPECT_EQ(EditorFeldFuerMemo(QStringLiteral("mmoSISIIBemFSP")), QStringLiteral("BemerkungFSP"));
    // A control without a field behind it is refused in the same way as a missing right.
    EXPECT_EQ(pmnuEditorClick(QStringLiteral("edName"), k), TEditorErgebnis::NichtErlaubt);
    // under the grade lock the primary memos open nothing; the certificate remark still does
    k.NotenGesperrt = true;
    EXPECT_EQ(pmnuEditorClick(QStringLiteral("mmoEmpfFOrtsAktHJPr"), k), TEditorErgebnis::NichtErlaubt);
    StandIn::antwort = QStringList{QStringLiteral("Bemerkung trotz Sperre")};
    EXPECT_EQ(pmnuEditorClick(QStringLiteral("mmoZeugnisBemAktHJPr"), k), TEditorErgebnis::Gespeichert);
    // Lifted again, so the refusal that follows can only come from the read-only field.
    k.NotenGesperrt = false;

    // A grade row the user may not change keeps its remark.
    leistung->fieldByName(QStringLiteral("Lernentw"))->setReadOnly(true);
    StandIn::antwort = QStringList{QStringLiteral("Gesperrt")};
    EXPECT_EQ(ShowEditor(QStringLiteral("Lernentw"), k), TEditorErgebnis::NichtErlaubt);
    // The column has been NULL since SetUp, so any text here would mean that the refused answer
    // got through.
    EXPECT_TRUE(wert(QStringLiteral("select Lernentw from SchuelerLeistungsdaten")).isNull());

    EXPECT_TRUE(EditorVerfuegbar());
    // Registering an empty factory removes the editor; TearDown puts the earlier one back.
    EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR), {});
    EXPECT_FALSE(EditorVerfuegbar()) << "the menu entry stays hidden";
    EXPECT_EQ(ShowEditor(QStringLiteral("ASV"), k), TEditorErgebnis::KeinEditor);

    // The editor is still unregistered at this point, yet the answer is NichtErlaubt and not
    // KeinEditor, so the user is checked before the editor is looked up.
    k.Benutzer = {};
    EXPECT_EQ(ShowEditor(QStringLiteral("ASV"), k), TEditorErgebnis::NichtErlaubt) << "nobody signed in";
}

} // namespace
