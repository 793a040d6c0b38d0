// The subject catalogue editor on a real school database of either kind: the layout by school
// form, the sort field of the moves, the filter bar, the cell colours, deleting only subjects that
// nothing refers to, the base catalogue and pasting partial-performance kinds.

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include "core/db/field.h"
#include "core/rest/dmrest.h"
#include "editortestsupport.h"
#include "katalogtestsupport.h"
#include "masterdata/fachteilleistungen.h"
#include "masterdata/faecherbearbeiten.h"
#include "masterdata/masterdatahooks.h"
#include "masterdata/schulfach.h"
#include "server/schema/schemadescription.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using katalogtest::KatalogTest;

// Flattens the column list to "field=caption" strings, so that one list comparison checks which
// columns a school gets, their order and their captions together. A caption such as "Sortierung"
// can stand over either sort field, which is why the field name is part of the string.
QStringList spaltenFelder(const TFaecherSchule &s)
{
    QStringList l;
    for (const TFachSpalte &sp : FaecherSpalten(s))
        l << sp.feld + QLatin1Char('=') + sp.titel;
    return l;
}

TEST(FaecherRegeln, GridColumnsBySchool)
{
    // The default-constructed value has to give both sort columns, Sortierung and SortierungS2.
    // The two values below set every member themselves and get one sort column each.
    TFaecherSchule gy; // lower and upper secondary
    TFaecherSchule g{sfG, true, false, false, false, false};
    TFaecherSchule bk{sfBK, false, false, true, false, false};
    EXPECT_EQ(spaltenFelder(gy),
              (QStringList{"FachKrz=Internes Kürzel", "StatistikKrz=ASD- Kürzel", "Bezeichnung=Bezeichnung",
                           "AufZeugnis=auf Zeugnis", "Sichtbar=Sichtbar", "Sortierung=Sortierung",
                           "SortierungS2=Sortierung SII"}));
    EXPECT_EQ(spaltenFelder(g),
              (QStringList{"FachKrz=Internes Kürzel", "StatistikKrz=ASD- Kürzel", "Bezeichnung=Bezeichnung",
                           "AufZeugnis=auf Zeugnis", "Sichtbar=Sichtbar", "Sortierung=Sortierung"}));
    // Only the upper level: its column is titled "Sortierung".
    EXPECT_EQ(spaltenFelder(bk),
              (QStringList{"FachKrz=Internes Kürzel", "StatistikKrz=ASD- Kürzel", "Bezeichnung=Bezeichnung",
                           "AufZeugnis=auf Zeugnis", "IstSchriftlich=schriftlich (ab)",
                           "IstSchriftlichBA=schriftlich (bb)", "Sichtbar=Sichtbar",
                           "SortierungS2=Sortierung", "Gewichtung=Gewichtung"}));
}

TEST(FaecherRegeln, PanelControlsBySchool)
{
    // Each row asks about one control at one school. A row that gives only the school form, such
    // as {sfGY}, leaves the other members of TFaecherSchule at their defaults, so a change of
    // those defaults changes what the row tests.
    struct Case
    {
        TFaecherSchule s;
        const char *control;
        bool gezeigt;
    } cases[] = {
        {{sfG, true, false, false, false, false}, "chbNachprErlaubt", false},
        {{sfG, true, false, false, false, true}, "chbNachprErlaubt", true}, // read-only shows it
        {{sfS, true, true, false, false, false}, "chbNachprErlaubt", false},
        {{sfGY}, "chbNachprErlaubt", true},
        {{sfG, true, false, false, false, false}, "chbIstSchriftlich", false},
        {{sfS, true, true, false, true, false}, "chbIstSchriftlich", true},
        {{sfS, true, true, false, false, false}, "chbIstSchriftlich", false},
        {{sfGY}, "chbBasisFach", true},
        {{sfBA, false, true, true, true, false}, "chbBasisFach", true},
        {{sfBA, false, true, false, true, false}, "chbAlsNeueFSInSII", false},
        {{sfR}, "chbBasisFach", false},
        {{sfG, true, false, false, false, false}, "chbAbgeschlFaecherHolen", false},
        {{sfH}, "chbAbgeschlFaecherHolen", true},
        {{sfWB}, "pnlWZE", true},
        {{sfGY}, "pnlWZE", false},
        {{sfSB}, "pnlBK", true},
        {{sfSB}, "btnGliederungEinstellungen", true},
        {{sfGY}, "btnGliederungEinstellungen", false},
        {{sfSG}, "cbxAufgabenfeld", true},
        {{sfR}, "cbxAufgabenfeld", false},
        {{sfGY, false, true, true, true, true}, "btnTeilleistungen", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FaecherBedienelementeSichtbar(c.s).value(QLatin1String(c.control)), c.gezeigt)
            << c.control << " at " << int(c.s.sf);
    EXPECT_EQ(FaecherSchriftlichText(sfBK), QStringLiteral("Schriftl. Prüfungsfach (allgemein-bildend)"));
    EXPECT_EQ(FaecherSchriftlichText(sfSG), QStringLiteral("Schriftliches Fach für ZP10"));
    EXPECT_EQ(FaecherSchriftlichText(sfR), QStringLiteral("Schriftliches Prüfungsfach für ZP10"));
}

TEST(FaecherRegeln, MoveFieldAndFilterAndColours)
{
    // feld is the expected result of FaecherVerschiebeFeld and feld2 that of
    // FaecherVerschieben2Feld. An empty feld means that the sort order allows no move. For the
    // same input the second function still gives SortierungS2, as the rows {sfGY, 0} and {sfG, 1}
    // show.
    struct Case
    {
        TSchulForm sf;
        int art;
        const char *feld, *feld2;
    } cases[] = {{sfBK, 0, "SortierungS2", "SortierungS2"},
                 {sfSB, 2, "SortierungS2", "SortierungS2"},
                 {sfWB, 2, "Sortierung", "Sortierung"},
                 {sfGY, 3, "SortierungS2", "SortierungS2"},
                 {sfGY, 0, "", "SortierungS2"},
                 {sfG, 1, "", "SortierungS2"}};
    for (const Case &c : cases) {
        EXPECT_EQ(FaecherVerschiebeFeld(c.sf, c.art), QLatin1String(c.feld)) << int(c.sf) << c.art;
        EXPECT_EQ(FaecherVerschieben2Feld(c.sf, c.art), QLatin1String(c.feld2)) << int(c.sf) << c.art;
    }
    // A pattern is matched from the start of the abbreviation: "D" gets a "%" appended and becomes
    // 'D%'. A filter that isn't empty ends in "ID>=0".
    EXPECT_EQ(FaecherFilter(QStringLiteral("D"), QString()), QStringLiteral("FachKrz like 'D%' and ID>=0"));
    // Each "*" turns into "%", and a pattern that already ends in one gets no second: "*K*" gives
    // '%K%'. The data source ID is added as a further condition, joined with "and".
    EXPECT_EQ(FaecherFilter(QStringLiteral("*K*"), QStringLiteral("500")),
              QStringLiteral("FachKrz like '%K%' and Zeugnisdatenquelle_ID=500 and ID>=0"));
    EXPECT_EQ(FaecherFilter(QString(), QStringLiteral("500")),
              QStringLiteral("Zeugnisdatenquelle_ID=500 and ID>=0"));
    // A quote in the pattern stays inside the literal.
    EXPECT_EQ(FaecherFilter(QStringLiteral("O'"), QString()),
              QStringLiteral("FachKrz like 'O''%' and ID>=0"));
    // With neither a pattern nor a data source the result is an empty string, without the ID
    // condition.
    EXPECT_EQ(FaecherFilter(QString(), QString()), QString());

    const QColor titel(Qt::gray);
    // Windows colour numbers hold red in the lowest byte: 453770 is 0x06EC8A, so red is 0x8A,
    // green 0xEC and blue 0x06. Reading the number as RGB would swap red and blue.
    EXPECT_EQ(WindowsFarbe(453770), QColor(0x8A, 0xEC, 0x06));
    // With the first argument true, the colour number in the second one sets the background: 255
    // is 0x0000FF, which is pure red in the Windows byte order.
    TFachZellFarbe z = FaecherZellFarbe(true, 255, QStringLiteral("+"), QStringLiteral("+"), titel);
    EXPECT_EQ(z.hintergrund, QColor(255, 0, 0));
    EXPECT_TRUE(z.fett);
    // Colour number 0 leaves the background an invalid QColor, meaning no fill of its own, and not
    // black. The title colour is not used here either, though it is for the same two "-" flags
    // when the first argument is false.
    z = FaecherZellFarbe(true, 0, QStringLiteral("-"), QStringLiteral("-"), titel);
    EXPECT_FALSE(z.hintergrund.isValid());
    EXPECT_FALSE(z.fett);
    // This call and the next differ only in the third argument. "+" gives the light green, even
    // though the fourth is "-"; with both at "-" the title colour passed in is used.
    z = FaecherZellFarbe(false, 0, QStringLiteral("+"), QStringLiteral("-"), titel);
    EXPECT_EQ(z.hintergrund, WindowsFarbe(453770));
    z = FaecherZellFarbe(false, 0, QStringLiteral("-"), QStringLiteral("-"), titel);
    EXPECT_EQ(z.hintergrund, titel);
}

// Every column of the school database that holds a subject's ID is checked before a delete.
TEST(FaecherRegeln, UseCheckCoversEverySubjectColumnOfTheSchema)
{
    // Holds the known references as "table.column" in lower case, because the schema description
    // and FachBezuege() may spell the same name with different capitals.
    QSet<QString> bekannt;
    for (const TFachBezug &b : FachBezuege())
        bekannt.insert(
            QStringLiteral("%1.%2").arg(QLatin1String(b.tabelle), QLatin1String(b.spalte)).toLower());
    QStringList fehlend;
    for (const ovrak::SchemaTable &t : ovrak::SchemaDescription::schoolDatabase().tables()) {
        for (const ovrak::SchemaColumn &c : t.columns) {
            const QString n = c.name.toLower();
            // A column counts as a subject reference by its name alone: exactly fach_id, fach1_id
            // or fach2_id, an ending in _fach_id, or a start with leitfach. Kurse.Fach_ID, for
            // example, matches the first form.
            const bool fach = n == QLatin1String("fach_id") || n.endsWith(QLatin1String("_fach_id")) ||
                              n == QLatin1String("fach1_id") || n == QLatin1String("fach2_id") ||
                              n.startsWith(QLatin1String("leitfach"));
            if (fach && !bekannt.contains((t.name + QLatin1Char('.') + c.name).toLower()))
                fehlend << t.name + QLatin1Char('.') + c.name;
        }
    }
    // Missing columns are gathered first and reported together as table.column. A new column whose
    // name fits the pattern fails this test until it is entered in FachBezuege().
    EXPECT_TRUE(fehlend.isEmpty()) << fehlend.join(QStringLiteral(", ")).toStdString();
}

TEST(FaecherRegeln, BaseListsAsData)
{
    const QList<TBasisFach> g = BasisFaecher(sfG);
    const QList<TBasisFach> s = BasisFaecher(sfS);
    // The sizes are asserted and not just expected, because g.last() below must not be called on
    // an empty list. The 14 entries for sfG are also the number that the base catalogue test
    // calculates with.
    ASSERT_EQ(g.size(), 14);
    ASSERT_EQ(s.size(), 23);
    EXPECT_TRUE(BasisFaecher(sfGY).isEmpty());
    for (const QList<TBasisFach> *liste : {&g, &s}) {
        for (const TBasisFach &f : *liste) {
            const QString krz = QLatin1String(f.fachKrz);
            // These three have an abbreviation of their own but are reported under the statistics
            // code "D", so the two columns of a base subject can't be filled from one value.
            if (krz == QLatin1String("SG") || krz == QLatin1String("LE") || krz == QLatin1String("RS")) {
                EXPECT_STREQ(f.statistikKrz, "D");
            }
        }
    }
    EXPECT_STREQ(g.last().aufZeugnis, "-");
    for (const TBasisFach &f : s)
        EXPECT_STREQ(f.aufZeugnis, "+");
}

// Runs the editor on a database of the kind given by the test parameter. SetUp() replaces the
// dialogs and message lists by recorders, each test then calls zeigen() to fill the subject table
// and build the editor, and may queue answers in dlgAntworten before an action that asks. Results
// are mostly read back from the database, since the grid alone would not prove that a change was
// saved.
class FaecherBearbeitenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or a fatal failure in the base class only leaves the base class's own SetUp(), so
        // it has to be checked here. Without the return the statements below would run with a
        // set-up that is not complete.
        if (IsSkipped() || HasFatalFailure())
            return;
        rest::CreateDM_REST();
        // Empties tables that refer to subjects, so that only the rows a test inserts make a
        // subject count as in use. EigeneSchule_FachTeilleistungen goes before K_Einzelleistungen,
        // because it holds the IDs of the latter.
        for (const char *t : {"Kurse", "EigeneSchule_FachTeilleistungen", "K_Einzelleistungen",
                              "SchuelerLeistungsdaten", "NichtMoeglAbiFachKombi", "SchuelerAbiFaecher",
                              "SchuelerFHRFaecher", "SchuelerBKFaecher", "SchuelerZP10"})
            exec(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        // Grants every right the editor asks for, whatever its number, so that no control is
        // disabled for lack of one.
        MasterdataHooks().darf = [](int) { return true; };
        // Message dialogs are not shown but recorded as "title:text", for example "Fehler:Keine
        // Fächer markiert". The answer is taken from the front of dlgAntworten, and is mrOk once
        // the queue is empty. The answerer that was set before is kept for TearDown().
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                dialoge << m->windowTitle() + QLatin1Char(':') + m->Msg();
                if (dlgAntworten.empty())
                    return int(ui::mrOk);
                const int a = dlgAntworten.front();
                dlgAntworten.pop_front();
                return a;
            }
            // For a dialog of another class an invalid QVariant is returned, which carries no
            // answer. A test that opens such a dialog sets its own answerer.
            return QVariant();
        });
        // The lines of all message lists of a test run together in liste, so a test that needs
        // exact contents has to count everything since its start.
        util::SetMessageListHandler([this](const QStringList &zeilen, const QString &) { liste << zeilen; });
    }
    void TearDown() override
    {
        // The editor is still null if the set-up stopped early. Otherwise it is closed first,
        // while the answerer and the database are still there for anything its closing asks or
        // saves.
        if (editor) {
            editor->FormClose();
            editor.reset();
        }
        ui::setModalAnswerer(vorher);
        util::SetMessageListHandler({});
        MasterdataHooks().darf = nullptr;
        KatalogTest::TearDown();
        rest::FreeDM_REST();
    }
    // Uses krz for the abbreviation, the statistics code and the name alike, so the export row of
    // "D" begins "D|D|D|". AufZeugnis is fixed at "+" and the data source at 500.
    void fach(int id, const char *krz, int s1, int s2, const char *basis = "-", const char *sichtbar = "+")
    {
        exec(QStringLiteral(
                 "insert into EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Bezeichnung, Sichtbar, "
                 "Sortierung, SortierungS2, AufZeugnis, BasisFach, Zeugnisdatenquelle_ID) values "
                 "(?, ?, ?, ?, ?, ?, ?, '+', ?, 500)"),
             {id, QLatin1String(krz), QLatin1String(krz), QLatin1String(krz), QLatin1String(sichtbar), s1, s2,
              QLatin1String(basis)});
    }
    // Builds the editor on four subjects. Both sort numbers rise in the order D, E, EK, M, so a
    // move in one column shows up against the other, unchanged one. EK is the only base subject
    // and M the only hidden one. The returned pointer stays owned by the member editor.
    TFrm_FaecherBearbeiten *zeigen(const QString &sfKrz, TSchulForm sf, int sortierArt = 0)
    {
        eigeneSchule(sfKrz);
        fach(1, "D", 10, 100);
        fach(2, "E", 20, 200);
        fach(3, "EK", 30, 300, "+");
        fach(4, "M", 40, 400, "-", "-");
        auto *q = new db::Query(&conn());
        queries.emplace_back(q);
        objekt = std::make_unique<TSchulFach>(q);
        objekt->Schulform = sf;
        objekt->Name = QStringLiteral("Unterrichtsfächer");
        objekt->setTabellenname(QStringLiteral("EigeneSchule_Faecher"));
        QStringList sorts{"FachKrz;Kürzel", "Bezeichnung;Bezeichnung"};
        // For sfBK and sfSB the lower-level entry is left out, so sort order 2 is the SortierungS2
        // entry there. Elsewhere 2 is Sortierung and 3 is SortierungS2. The index therefore means
        // a different field depending on the school form.
        if (sf != sfBK && sf != sfSB)
            sorts << "Sortierung;Benutzerdefiniert";
        sorts << "SortierungS2;Benutzerdefiniert SII";
        objekt->SortierFelder() = sorts;
        objekt->ZulFaecher = nullptr;
        editor = std::make_unique<TFrm_FaecherBearbeiten>();
        editor->setListe(objekt.get());
        // Set before FormShow(), so that the hidden subject M stays in the list. The tests that
        // expect 4 records depend on it.
        editor->NurSichtbareEintraege = [] { return false; };
        editor->resize(1100, 500);
        editor->FormShow();
        objekt->setSortierArt(sortierArt);
        // Setting the sort order by code is followed by this call, so that the move buttons match
        // the new order. A test that changes the order later does the same.
        editor->BedienelementeAnpassen();
        return editor.get();
    }
    // Reads the order from the database and not from the grid. The ID as second key keeps the
    // result definite when two subjects have the same number.
    QString sortierung(const char *feld)
    {
        db::ResultSet rs;
        conn().select(QStringLiteral("select FachKrz from EigeneSchule_Faecher order by %1, ID")
                          .arg(QLatin1String(feld)),
                      rs);
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << r.at(0).toString();
        return l.join(QLatin1Char(','));
    }
    // Replaces the current selection. The rows are found by their ID, because a row number changes
    // with sort order and filter; an ID that is not in the list is passed over. The Rows flag
    // widens the index of column 0 to the whole row.
    void markieren(const QList<int> &ids)
    {
        db::Dataset *q = editor->grdFaecher->dataset();
        editor->grdFaecher->clearSelection();
        for (int r = 0; r < q->recordCount(); ++r)
            if (ids.contains(q->rowValue(r, q->fieldIndex(QStringLiteral("ID"))).toInt()))
                editor->grdFaecher->selectionModel()->select(editor->grdFaecher->model()->index(r, 0),
                                                             QItemSelectionModel::Select |
                                                                 QItemSelectionModel::Rows);
    }
    QStringList faecher()
    {
        db::ResultSet rs;
        conn().select(QStringLiteral("select FachKrz from EigeneSchule_Faecher order by FachKrz"), rs);
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << r.at(0).toString();
        return l;
    }

    // The order of these three members matters: they are destroyed from the last to the first, so
    // the editor goes before the object it shows, and that before the query it works on.
    std::vector<std::unique_ptr<db::Query>> queries;
    std::unique_ptr<TSchulFach> objekt;
    std::unique_ptr<TFrm_FaecherBearbeiten> editor;
    ui::ModalAnswerer vorher;
    std::deque<int> dlgAntworten;
    // Both lists only grow during a test. A test that wants to compare one action alone clears
    // them first.
    QStringList dialoge, liste;
    QTemporaryDir dir;
};

TEST_P(FaecherBearbeitenTest, LayoutAtTheGymnasium)
{
    zeigen(QStringLiteral("GY"), sfGY);
    QStringList gezeigt;
    db::Dataset *q = editor->grdFaecher->dataset();
    QHeaderView *h = editor->grdFaecher->horizontalHeader();
    // Walks the visual positions and maps each to its column in the model, so the list has the
    // order in which the columns appear on screen, also when the header has moved them.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!editor->grdFaecher->isColumnHidden(c))
            gezeigt << q->field(c)->fieldName();
    }
    EXPECT_EQ(gezeigt, (QStringList{"FachKrz", "StatistikKrz", "Bezeichnung", "AufZeugnis", "Sichtbar",
                                    "Sortierung", "SortierungS2"}));
    // isVisibleTo() tells whether the control would show if the editor did, so the checks don't
    // depend on the window being on screen.
    EXPECT_TRUE(editor->findChild<QWidget *>(QStringLiteral("chbBasisFach"))->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->findChild<QWidget *>(QStringLiteral("pnlBK"))->isVisibleTo(editor.get()));
    EXPECT_FALSE(editor->btnBasiskatalog->isVisibleTo(editor.get()));
    // Sort order by abbreviation: no moves.
    EXPECT_FALSE(editor->btnMoveUp->isEnabled());
    EXPECT_FALSE(editor->btnReorganisieren->isEnabled());
    EXPECT_EQ(q->recordCount(), 4);

    // Colours: the upper-school subject's cells in light green, the hidden one's in the title colour.
    const auto farbe = [&](int id, const char *feld) {
        // locate() makes the subject the current record, and its row is then passed on. Asking for
        // the row by ID keeps the check independent of the sort order.
        EXPECT_TRUE(q->locate(QStringLiteral("ID"), id));
        QStyleOptionViewItem o;
        editor->grdFaecherGetCellParams(q->currentRow(), q->fieldIndex(QLatin1String(feld)), o);
        return o;
    };
    EXPECT_EQ(farbe(3, "Bezeichnung").backgroundBrush.color(), WindowsFarbe(453770));
    EXPECT_TRUE(farbe(3, "FachKrz").font.bold());
    EXPECT_EQ(farbe(4, "Bezeichnung").backgroundBrush.style(), Qt::SolidPattern);
    // D is neither a base subject nor hidden, so its brush has to stay unset and the cell keeps
    // the grid's normal background.
    EXPECT_EQ(farbe(1, "Bezeichnung").backgroundBrush.style(), Qt::NoBrush);
}

// A message about a field names it by its caption, also where the caption stands in a row of its
// own ("\"zehn\" ist kein gültiger Ganzzahlwert für das Feld \"MaxBemZeichen\"" named the column).
TEST_P(FaecherBearbeitenTest, FieldsAreNamedByTheirCaptions)
{
    zeigen(QStringLiteral("GY"), sfGY);
    db::Dataset *q = editor->grdFaecher->dataset();
    // field, caption
    const std::pair<const char *, const char *> faelle[] = {
        {"FachKrz", "Internes Kürzel"},
        {"ZeugnisBez", "Bezeichnung im Zeugnis"},
        {"MaxBemZeichen", "max. Zeichenzahl in Fachbemerkung"},
        {"E1_WZE", "Wochenzeiteinheiten E.1"},
        {"GewichtungFHR", "Gewichtung allg.-bildend"},
    };
    // The captions are read from the fields of the dataset and not from labels on the form,
    // because a message about a field takes its name from there.
    for (const auto &[name, beschriftung] : faelle) {
        db::Field *feld = q->findField(QString::fromLatin1(name));
        ASSERT_NE(feld, nullptr) << name;
        EXPECT_EQ(feld->displayLabel(), QString::fromUtf8(beschriftung)) << name;
    }
}

TEST_P(FaecherBearbeitenTest, MovesFollowTheSortFieldRule)
{
    // Sort order 0: nothing moves, the selection is cleared all the same.
    zeigen(QStringLiteral("GY"), sfGY, 0);
    db::Query *q = objekt->Datenquelle();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    markieren({2});
    editor->Verschieben(TFachVerschieben::Hoch1);
    // No sort field belongs to this sort order, so the record of the last move stays empty and the
    // database order is unchanged.
    EXPECT_EQ(editor->LetzteVerschiebung, QString());
    EXPECT_EQ(sortierung("Sortierung"), QStringLiteral("D,E,EK,M"));
    EXPECT_TRUE(editor->MarkierteIDs().isEmpty());

    // Sort order 2 at a Gymnasium: the lower-level number.
    objekt->setSortierArt(2);
    editor->BedienelementeAnpassen();
    EXPECT_TRUE(editor->btnMoveUp->isEnabled());
    // Nothing is marked by hand this time: placing the dataset on the subject is enough for the
    // move.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    editor->Verschieben(TFachVerschieben::Hoch1);
    EXPECT_EQ(editor->LetzteVerschiebung, QStringLiteral("Sortierung"));
    // E moves up one place and changes position with D. The numbers of the upper level must stay
    // as they were, which the next line checks.
    EXPECT_EQ(sortierung("Sortierung"), QStringLiteral("E,D,EK,M"));
    EXPECT_EQ(sortierung("SortierungS2"), QStringLiteral("D,E,EK,M"));

    // Picking a row and setting it on itself passes equal IDs.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 3));
    // Remembers the current subject, which is what enables the second step. mniAnPositionClick()
    // then takes the current record as the target; it is still ID 3, so the recorded text is the
    // field, the picked ID and the target ID. The picked subject is used up by this.
    editor->mniZumVerschiebenClick();
    EXPECT_TRUE(editor->mniAnPosition->isEnabled());
    editor->mniAnPositionClick();
    EXPECT_EQ(editor->LetzteVerschiebung, QStringLiteral("Sortierung 3 3"));
    EXPECT_FALSE(editor->mniAnPosition->isEnabled());
}

TEST_P(FaecherBearbeitenTest, VocationalMovesChangeTheUpperLevelNumber)
{
    zeigen(QStringLiteral("BK"), sfBK, 0);
    db::Query *q = objekt->Datenquelle();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 1));
    // D stands first of four, so ten places down go past the end and it lands last: E, EK, M, D.
    // Sort order 0 already allows the move here, unlike at a Gymnasium.
    editor->Verschieben(TFachVerschieben::Runter10);
    EXPECT_EQ(editor->LetzteVerschiebung, QStringLiteral("SortierungS2"));
    EXPECT_EQ(sortierung("SortierungS2"), QStringLiteral("E,EK,M,D"));
    EXPECT_EQ(sortierung("Sortierung"), QStringLiteral("D,E,EK,M"));
}

TEST_P(FaecherBearbeitenTest, FilterBar)
{
    zeigen(QStringLiteral("GY"), sfGY);
    db::Query *q = objekt->Datenquelle();
    // The filter button is enabled only while the input differs from the filter in force: off with
    // the empty bar, on after typing, and off again once the filter is applied.
    EXPECT_FALSE(editor->btnFiltern->isEnabled());
    editor->edFilterKrz->setText(QStringLiteral("E"));
    EXPECT_TRUE(editor->btnFiltern->isEnabled());
    editor->btnFilternClick();
    EXPECT_EQ(q->recordCount(), 2); // E and EK
    EXPECT_FALSE(editor->btnFiltern->isEnabled());
    EXPECT_TRUE(editor->btnFilterAufheben->isEnabled());
    // The leading "*" allows characters in front, so the condition is like '%K%', and only EK
    // contains a K.
    editor->edFilterKrz->setText(QStringLiteral("*K"));
    editor->btnFilternClick();
    EXPECT_EQ(q->recordCount(), 1); // EK
    editor->btnFilterAufhebenClick();
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_TRUE(editor->edFilterKrz->text().isEmpty());
    EXPECT_FALSE(editor->btnFilterAufheben->isEnabled());
}

TEST_P(FaecherBearbeitenTest, DeletingKeepsSubjectsInUseAndListsThem)
{
    zeigen(QStringLiteral("GY"), sfGY);
    // No marks: the message and no question (also through the main window's action).
    EXPECT_TRUE(editor->AktionAusfuehren(QStringLiteral("Act_Katalog_Faecher_Delete")));
    EXPECT_EQ(dialoge, (QStringList{"Fehler:Keine Fächer markiert"}));

    // E gets a course and EK a partial-performance kind, so of the three subjects marked below
    // only D is free to go.
    exec(QStringLiteral("insert into Kurse (ID, Fach_ID, KurzBez) values (1, 2, 'E-GK1')"));
    exec(QStringLiteral("insert into K_Einzelleistungen (ID, Bezeichnung) values (1, 'Klausur')"));
    exec(QStringLiteral(
        "insert into EigeneSchule_FachTeilleistungen (Fach_ID, Teilleistung_ID, Kursart) values "
        "(3, 1, 'GK')"));
    markieren({1, 2, 3});
    // Drops the message about missing marks, so that the comparison below sees the question alone.
    dialoge.clear();
    dlgAntworten = {ui::mrYes};
    editor->MarkierteFaecherLoeschen();
    EXPECT_EQ(dialoge, (QStringList{"Bestätigung:Markierte Fächer löschen?"}));
    // D is deleted. E and EK stay because they are in use, and M because it was never marked.
    EXPECT_EQ(faecher(), (QStringList{"E", "EK", "M"}));
    // Each kept subject is listed with the place that still uses it. The text after the colon can
    // be a table name or a caption of its own, as "Teilleistungen" shows.
    EXPECT_TRUE(liste.contains(QStringLiteral("E: Kurse"))) << liste.join('|').toStdString();
    EXPECT_TRUE(liste.contains(QStringLiteral("EK: Teilleistungen"))) << liste.join('|').toStdString();
    // The editor's own dataset has to be read again after the delete, or it would still hold D.
    EXPECT_EQ(objekt->Datenquelle()->recordCount(), 3);
    EXPECT_TRUE(editor->MarkierteIDs().isEmpty());
}

TEST_P(FaecherBearbeitenTest, BaseCatalogueWithNoAndYes)
{
    zeigen(QStringLiteral("G"), sfG);
    EXPECT_TRUE(editor->btnBasiskatalog->isVisibleTo(editor.get()));
    // Gives M, which has ID 4, a grade row, so that it can't be deleted in the second run.
    exec(QStringLiteral("insert into SchuelerLeistungsdaten (ID, Abschnitt_ID, Fach_ID) values (1, 1, 4)"));
    // No: every subject stays; "D" and "E" exist and are skipped, the others come in.
    dlgAntworten = {ui::mrNo};
    editor->btnGSKatalogClick();
    EXPECT_EQ(dialoge, (QStringList{"Bestätigung:Sollen die vorhandenen Fächer zuvor gelöscht werden?"}));
    // The result is 15: the base list has no entry "EK", so that subject counts among the 4 kept,
    // and of the 14 entries 11 are new.
    EXPECT_EQ(faecher().size(), 4 + 14 - 3); // D, E and M exist
    EXPECT_EQ(
        wert(QStringLiteral("select StatistikKrz from EigeneSchule_Faecher where FachKrz='LE'")).toString(),
        QStringLiteral("D"));
    EXPECT_EQ(wert(QStringLiteral("select count(*) from EigeneSchule_Faecher where FachKrz='D'")).toInt(), 1);
    EXPECT_EQ(
        wert(QStringLiteral("select AufZeugnis from EigeneSchule_Faecher where FachKrz='FU'")).toString(),
        QStringLiteral("-"));
    // Skipping a subject that already exists is no refusal and must not be reported.
    EXPECT_TRUE(liste.isEmpty()) << liste.join('|').toStdString();

    // Yes: only subjects without rows referring to them go; M has a grade row and survives.
    dlgAntworten = {ui::mrYes};
    editor->btnGSKatalogClick();
    // Of the 15 subjects all but M are deleted, then the 13 other entries of the base list are
    // added, which gives 14.
    EXPECT_EQ(faecher().size(), 14);
    // The unchanged ID shows that this is the old row and not a new one with the same
    // abbreviation. EK is gone for good, since the base list doesn't bring it back.
    EXPECT_EQ(wert(QStringLiteral("select ID from EigeneSchule_Faecher where FachKrz='M'")).toInt(), 4);
    EXPECT_EQ(wert(QStringLiteral("select count(*) from EigeneSchule_Faecher where FachKrz='EK'")).toInt(),
              0);
}

TEST_P(FaecherBearbeitenTest, PastingPartialPerformanceKindsListsRefusals)
{
    zeigen(QStringLiteral("GY"), sfGY);
    exec(QStringLiteral(
        "insert into K_Einzelleistungen (ID, Bezeichnung) values (1, 'Klausur'), (2, 'Mitarbeit')"));
    exec(QStringLiteral(
        "insert into EigeneSchule_FachTeilleistungen (Fach_ID, Teilleistung_ID, Kursart) values "
        "(2, 1, 'GK')"));
    // Each entry is "Kursart|Teilleistung_ID", the same form in which the partial-performance
    // dialog fills this list.
    editor->FTeilleistungen = QStringList{"GK|1", "GK|2", "LK|1"};
    markieren({1, 2});
    editor->mniTeilleistungenEinfuegenClick();
    // Two subjects times three entries make 6 assignments. E already has "GK|1", so 5 are inserted
    // and the total with the existing row is 6.
    EXPECT_EQ(anzahl(QStringLiteral("EigeneSchule_FachTeilleistungen")), 6);
    ASSERT_EQ(liste.size(), 1) << liste.join('|').toStdString();
    // A refused entry doesn't stop the others; it is named by subject, kind and course type, and
    // the marks are cleared all the same.
    EXPECT_EQ(liste.at(0),
              QStringLiteral("Fach E, Teilleistung \"Klausur\", Kursart \"GK\": ist bereits zugeordnet."));
    EXPECT_TRUE(editor->MarkierteIDs().isEmpty());
}

TEST_P(FaecherBearbeitenTest, OfficialSubjectCloseUpFillsNames)
{
    zeigen(QStringLiteral("GY"), sfGY);
    db::Query *q = objekt->Datenquelle();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 4));
    // Not in edit: nothing changes.
    editor->lcbxASDCloseUp(QStringLiteral("PH"), QStringLiteral("PH – Physik"));
    EXPECT_EQ(q->findField(QStringLiteral("FachKrz"))->asString(), QStringLiteral("M"));
    q->edit();
    // The first argument becomes the abbreviation. The names take only the part of the text after
    // the dash, so "PH – Physik" puts "Physik" into all three name fields.
    editor->lcbxASDCloseUp(QStringLiteral("PH"), QStringLiteral("PH – Physik"));
    EXPECT_EQ(q->findField(QStringLiteral("FachKrz"))->asString(), QStringLiteral("PH"));
    for (const char *f : {"Bezeichnung", "ZeugnisBez", "UeZeugnisBez"})
        EXPECT_EQ(q->findField(QLatin1String(f))->asString(), QStringLiteral("Physik")) << f;
    // Discards the edit, so that TearDown() doesn't close the editor with a change still open.
    q->cancel();
}

TEST_P(FaecherBearbeitenTest, ExportReadBack)
{
    if (!editortest::openpyxlDa())
        GTEST_SKIP() << "python3-openpyxl (Debian) is not installed";
    zeigen(QStringLiteral("GY"), sfGY);
    const QStringList zeilen = editortest::exportLesen(*editor, dir.filePath(QStringLiteral("faecher.xlsx")));
    // One header line and the four subjects. D has to come first below the header, since sort
    // order 0 sorts by abbreviation.
    ASSERT_EQ(zeilen.size(), 5) << zeilen.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(zeilen.at(0).startsWith(QStringLiteral("Internes Kürzel|ASD- Kürzel|Bezeichnung|")))
        << zeilen.at(0).toStdString();
    EXPECT_TRUE(zeilen.at(1).startsWith(QStringLiteral("D|D|D|"))) << zeilen.at(1).toStdString();
}

TEST_P(FaecherBearbeitenTest, PartialPerformanceDialogFillsTheCopyList)
{
    zeigen(QStringLiteral("GY"), sfGY);
    exec(QStringLiteral("insert into K_Einzelleistungen (ID, Bezeichnung) values (1, 'Klausur')"));
    exec(QStringLiteral(
        "insert into EigeneSchule_FachTeilleistungen (Fach_ID, Teilleistung_ID, Kursart) values "
        "(1, 1, 'GK')"));
    ASSERT_TRUE(objekt->Datenquelle()->locate(QStringLiteral("ID"), 1));
    EXPECT_FALSE(editor->mniTeilleistungenEinfuegen->isEnabled());
    QString titel;
    // Replaces the answerer from SetUp() for the rest of this test; TearDown() puts the earlier
    // one back. The dialog is worked from inside the callback, because btnTeilleistungenClick()
    // returns only after it has closed.
    ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
        auto *d = qobject_cast<TFrmFachTeilleistungen *>(r.dialog);
        if (!d)
            return QVariant();
        titel = d->windowTitle();
        d->grdTL->selectAll();
        d->btnAuswahlInVorlageClick();
        return int(QDialog::Accepted);
    });
    editor->btnTeilleistungenClick();
    EXPECT_EQ(titel, QStringLiteral("Teilleistungsarten zum Fach \"D\""));
    // The one assignment of D arrives in the copy list as course type and ID, and a filled list is
    // what enables pasting.
    EXPECT_EQ(editor->FTeilleistungen, (QStringList{"GK|1"}));
    EXPECT_TRUE(editor->mniTeilleistungenEinfuegen->isEnabled());
}

// Tests written with TEST_P run only if they are instantiated, which happens here for the database
// kinds. The FaecherRegeln tests don't use the fixture and run once.
KATALOG_BACKENDS(FaecherBearbeitenTest);

} // namespace
