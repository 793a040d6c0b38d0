// The upper-school subject settings on a real school database of either kind: the show-time fill
// and checks, the edit rules of the half-years, the pairs of ticked subjects with one key for a
// mirrored pair, and the new-language flag by statistics code on close.

#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QListWidget>

#include "core/db/field.h"
#include "core/db/query.h"
#include "katalogtestsupport.h"
#include "masterdata/abifacheinstellungen.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using katalogtest::KatalogTest;

// Needs no database. The key is the type, then both subjects with their course kinds, lower ID
// first, and each kind moves with its subject: 7 with GK and 3 without a kind become "+3--7-GK".
// The blank in "LK " must not reach the key, or a mirrored pair would get a second one.
TEST(AbiFachRegeln, KeysPhasesAndLanguageFlags)
{
    // A pair and its mirror share the key.
    EXPECT_EQ(TAbiFachLogik::KombiPK("-", 7, "LK", 3, "LK "), QStringLiteral("-3-LK-7-LK"));
    EXPECT_EQ(TAbiFachLogik::KombiPK("-", 3, "LK", 7, "LK"), QStringLiteral("-3-LK-7-LK"));
    EXPECT_EQ(TAbiFachLogik::KombiPK("+", 7, "GK", 3, ""), QStringLiteral("+3--7-GK"));
    EXPECT_EQ(TAbiFachLogik::Phase("Q1.1 - Q2.2"), QStringLiteral("Q1Q4"));
    EXPECT_EQ(TAbiFachLogik::Phase("E.1 - Q2.2"), QStringLiteral("E1Q4"));
    // An empty choice means the whole span, the same as "E.1 - Q2.2".
    EXPECT_EQ(TAbiFachLogik::Phase(""), QStringLiteral("E1Q4"));
    struct
    {
        // An empty flag means that the code decides nothing. "F" has no digit, "F2" is neither a
        // yes nor a no, and "F10" must not be taken for "F1".
        const char *krz, *flag;
    } cases[] = {{"F1", "+"}, {"F0", "+"}, {"F6", "-"}, {"L9", "-"}, {"F", ""}, {"F2", ""}, {"F10", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(TAbiFachLogik::NeueFremdspracheFlag(QLatin1String(c.krz)), QLatin1String(c.flag)) << c.krz;
    // Packs the three permissions into one text in the order new language, lead subject, weekly
    // hours, so "011" reads as no, yes, yes.
    const auto regel = [](const char *sprache, const char *krz, TSchulForm sf) {
        const auto r = TAbiFachLogik::ZeilenRegel(QLatin1String(sprache), QLatin1String(krz), sf);
        return QStringLiteral("%1%2%3")
            .arg(int(r.neueFsBearbeitbar))
            .arg(int(r.leitfachBearbeitbar))
            .arg(int(r.wochenstundenBearbeitbar));
    };
    EXPECT_EQ(regel("+", "F1", sfGY), QStringLiteral("100"));
    // PX and VX both allow lead subjects, but only PX has editable weekly hours here.
    EXPECT_EQ(regel("-", "PX", sfGY), QStringLiteral("011"));
    EXPECT_EQ(regel("-", "VX", sfGY), QStringLiteral("010"));
    EXPECT_EQ(regel("-", "D", sfWB), QStringLiteral("001"));
}

// Puts eight subjects into the database and answers the dialogs in place of a user. A test sets
// ankreuzen and giltFuer first, then calls the editor, and compares what the database or the
// editor's queries hold afterwards.
class AbiFachEinstellungenTest : public KatalogTest
{
protected:
    void SetUp() override
    {
        KatalogTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests compare complete key lists and counts, so no pair may be left over.
        exec(QStringLiteral("delete from NichtMoeglAbiFachKombi"));
        eigeneSchule(QStringLiteral("GY"));
        const struct
        {
            // The values are chosen so that a change shows: CH has no E1, PX and VX start as
            // Abitur subjects, and F1 and F6 start with the opposite of the flag that closing
            // gives them.
            int id;
            const char *krz, *sprache, *e1, *abi, *neuFs;
        } faecher[] = {{1, "D", "-", "+", "+", "-"},      {2, "PH", "-", "+", "+", "-"},
                       {3, "CH", "-", nullptr, "+", "-"}, {4, "PX", "-", "+", "+", "-"},
                       {5, "VX", "-", "+", "+", "-"},     {6, "F1", "+", "+", "+", "-"},
                       {7, "F6", "+", "+", "+", "+"},     {8, "F", "+", "+", "+", "+"}};
        // FachKrz, StatistikKrz and Bezeichnung all get the same text. SortierungS2 is the ID
        // times 10, which is where the 10 and 20 in the expected pairs come from. A null e1 is
        // bound as an empty QVariant and so stored as NULL.
        for (const auto &f : faecher)
            exec(QStringLiteral(
                     "insert into EigeneSchule_Faecher (ID, FachKrz, StatistikKrz, Bezeichnung, BasisFach, "
                     "SortierungS2, IstSprache, E1, E2, Q1, Q2, Q3, Q4, Abi_Moegl, LK_Moegl, "
                     "AlsNeueFSinSII) values (?, ?, ?, ?, '+', ?, ?, ?, '+', '+', '+', '+', '+', ?, ?, ?)"),
                 {f.id, QLatin1String(f.krz), QLatin1String(f.krz), QLatin1String(f.krz), f.id * 10,
                  QLatin1String(f.sprache), f.e1 ? QVariant(QLatin1String(f.e1)) : QVariant(),
                  QLatin1String(f.abi), QLatin1String(f.abi), QLatin1String(f.neuFs)});
        // The lambda reads ankreuzen and giltFuer when the dialog comes up, not now, so each test
        // can change them between two calls. The previous answerer is kept for TearDown.
        vorher = ui::setModalAnswerer([this](const ui::ModalRequest &r) -> QVariant {
            if (auto *m = qobject_cast<TMtnFrmMsgDialog *>(r.dialog)) {
                dialoge << m->Msg();
                return int(ui::mrOk);
            }
            if (auto *k = qobject_cast<TFrm_NichtErlaubteFachKombi *>(r.dialog)) {
                for (int i = 0; i < k->clbFaecher->count(); ++i)
                    if (ankreuzen.contains(k->clbFaecher->item(i)->text()))
                        k->clbFaecher->item(i)->setCheckState(Qt::Checked);
                k->cbxGiltFuer->setCurrentText(giltFuer);
                return int(QDialog::Accepted);
            }
            // Other dialogs get an invalid value, that is, no answer from this fixture.
            return QVariant();
        });
    }
    void TearDown() override
    {
        // The editor goes first, while the connection it was given is still set up. The answerer
        // holds a pointer to this fixture and must be replaced before the fixture is gone.
        editor.reset();
        ui::setModalAnswerer(vorher);
        KatalogTest::TearDown();
    }
    // Reads the stored value and not the editor's record, so a change not yet posted does not
    // show. NULL comes back as an empty text.
    QString flag(int id, const char *feld)
    {
        return wert(QStringLiteral("select %1 from EigeneSchule_Faecher where ID=?").arg(QLatin1String(feld)),
                    {id})
            .toString();
    }
    // The fixture owns the editor; the returned pointer is valid until the next call or TearDown.
    // FormShow is called directly, as the fill and the checks under test run there.
    TFrm_AbiFachEinstellungen *zeigen()
    {
        editor = std::make_unique<TFrm_AbiFachEinstellungen>(&conn());
        editor->resize(1100, 500);
        editor->FormShow();
        return editor.get();
    }
    // One text per pair, "key phase order", sorted by key so that the lists can be compared whole.
    QStringList kombis()
    {
        db::ResultSet rs;
        conn().select(QStringLiteral("select PK, Phase, Sortierung from NichtMoeglAbiFachKombi order by PK"),
                      rs);
        QStringList l;
        for (const QVariantList &r : rs.rows)
            l << QStringLiteral("%1 %2 %3").arg(r.at(0).toString(), r.at(1).toString(), r.at(2).toString());
        return l;
    }

    std::unique_ptr<TFrm_AbiFachEinstellungen> editor;
    ui::ModalAnswerer vorher;
    QStringList dialoge, ankreuzen;
    QString giltFuer;
};

TEST_P(AbiFachEinstellungenTest, ShowFillsAndChecks)
{
    EigeneSchuleObj->Optionen.IstZentral = true;
    exec(QStringLiteral("update EigeneSchule_Faecher set Q1=NULL where ID=1"));
    // Takes subject 8 out of the upper-school subjects and leaves it a gap that only the general
    // fill would close.
    exec(QStringLiteral("update EigeneSchule_Faecher set BasisFach='-', E2=NULL where ID=8"));
    zeigen();
    // Central: the fill statements are skipped, the check still fills upper-school subjects.
    EXPECT_EQ(flag(3, "E1"), QStringLiteral("+"));
    EXPECT_EQ(flag(1, "Q1"), QStringLiteral("+"));
    // Still NULL: the check passes over a subject whose BasisFach is "-".
    EXPECT_EQ(flag(8, "E2"), QString());
    // A project course leaves the introductory phase; a deepening course keeps it; neither is an Abitur
    // subject.
    EXPECT_EQ(flag(4, "E1"), QStringLiteral("-"));
    EXPECT_EQ(flag(4, "E2"), QStringLiteral("-"));
    EXPECT_EQ(flag(5, "E1"), QStringLiteral("+"));
    EXPECT_EQ(flag(5, "Abi_Moegl"), QStringLiteral("-"));
    EXPECT_EQ(flag(4, "LK_Moegl"), QStringLiteral("-"));
    // Seven of the eight subjects, as the one with BasisFach "-" is not listed.
    EXPECT_EQ(editor->qryFaecher()->recordCount(), 7);

    // Not central: the fill reaches every subject.
    editor->FormCloseQuery();
    editor->FormClose();
    EigeneSchuleObj->Optionen.IstZentral = false;
    zeigen();
    EXPECT_EQ(flag(8, "E2"), QStringLiteral("+"));
}

TEST_P(AbiFachEinstellungenTest, EditRulesOfTheHalfYears)
{
    zeigen();
    db::Query *q = editor->qryFaecher();
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 2));
    q->edit();
    // Giving up one half-year is enough to lose both Abitur marks, and this happens in the record
    // being edited, before any post.
    q->findField(QStringLiteral("Q3"))->setValue(QStringLiteral("-"));
    EXPECT_EQ(q->findField(QStringLiteral("Abi_Moegl"))->asString(), QStringLiteral("-"));
    EXPECT_EQ(q->findField(QStringLiteral("LK_Moegl"))->asString(), QStringLiteral("-"));
    q->findField(QStringLiteral("E1"))->setValue(QStringLiteral("-"));
    // The rule also works the other way: marking the subject as LK brings back all six half-years,
    // including Q3 and E1, which were set to "-" just above.
    q->findField(QStringLiteral("LK_Moegl"))->setValue(QStringLiteral("+"));
    for (const char *f : {"E1", "E2", "Q1", "Q2", "Q3", "Q4"})
        EXPECT_EQ(q->findField(QLatin1String(f))->asString(), QStringLiteral("+")) << f;
    ASSERT_TRUE(q->post()) << q->lastError().toStdString();
    EXPECT_EQ(flag(2, "Q3"), QStringLiteral("+"));

    // Per row: the new-language flag only for languages, lead subjects only for PX and VX.
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 6));
    // The permissions belong to the current row, so they are worked out again after each move
    // before they are asked for.
    editor->ZeileGeaendert();
    EXPECT_TRUE(editor->SpalteBearbeitbar(QStringLiteral("AlsNeueFSinSII")));
    EXPECT_FALSE(editor->SpalteBearbeitbar(QStringLiteral("Leitfach_ID")));
    ASSERT_TRUE(q->locate(QStringLiteral("ID"), 5));
    editor->ZeileGeaendert();
    EXPECT_FALSE(editor->SpalteBearbeitbar(QStringLiteral("AlsNeueFSinSII")));
    EXPECT_TRUE(editor->SpalteBearbeitbar(QStringLiteral("Leitfach2_ID")));
    // Subject 5 is VX, for which the rule test expects "010": lead subjects yes, weekly hours no.
    EXPECT_FALSE(editor->SpalteBearbeitbar(QStringLiteral("Q_WZE")));
}

TEST_P(AbiFachEinstellungenTest, PairsOfTickedSubjectsAndMirroredKey)
{
    zeigen();
    ankreuzen = {"D", "PH", "CH"};
    giltFuer = QStringLiteral("Q1.1 - Q2.2");
    editor->KombiEinfuegen(QStringLiteral("-"));
    // Three ticked subjects give the three pairs 1-2, 1-3 and 2-3. Without course kinds the key
    // keeps its empty places, hence "-1--2-". The last number is the order of the pair's first
    // subject: 10 for D, 20 for PH.
    EXPECT_EQ(kombis(), (QStringList{"-1--2- Q1Q4 10", "-1--3- Q1Q4 10", "-2--3- Q1Q4 20"}));
    EXPECT_EQ(editor->qryKombi()->recordCount(), 3);
    // One ticked subject makes no pair; the mirror of an existing pair is refused without a word.
    ankreuzen = {"CH"};
    editor->KombiEinfuegen(QStringLiteral("-"));
    EXPECT_EQ(kombis().size(), 3);
    ankreuzen = {"PH", "CH"};
    editor->KombiEinfuegen(QStringLiteral("-"));
    EXPECT_EQ(kombis().size(), 3);
    EXPECT_TRUE(meldungen.empty()) << meldungen.front().text.toStdString();

    // Course kinds in the grid: PH (LK) with CH (LK) and the mirror CH (LK) with PH (LK) share the key.
    db::Query *k = editor->qryKombi();
    // Still the key without course kinds; it is replaced once the kinds are saved.
    ASSERT_TRUE(k->locate(QStringLiteral("PK"), QStringLiteral("-2--3-")));
    k->edit();
    k->findField(QStringLiteral("Kursart1"))->setValue(QStringLiteral("LK"));
    k->findField(QStringLiteral("Kursart2"))->setValue(QStringLiteral("LK"));
    ASSERT_TRUE(k->post()) << k->lastError().toStdString();
    EXPECT_EQ(TAbiFachLogik::KombiPK("-", 3, "LK", 2, "LK"), QStringLiteral("-2-LK-3-LK"));
    // Looks in the database for the new key, so it proves that the post rebuilt the key from the
    // course kinds.
    EXPECT_EQ(
        wert(QStringLiteral("select count(*) from NichtMoeglAbiFachKombi where PK='-2-LK-3-LK'")).toInt(), 1);

    // A profile page of its own.
    ankreuzen = {"D", "F1"};
    // With no span chosen the pair is stored with phase E1Q4.
    giltFuer.clear();
    editor->KombiEinfuegen(QStringLiteral("+"));
    // Pairs of type "+" appear in their own query; the three of type "-" are not counted here.
    EXPECT_EQ(editor->qryProfil()->recordCount(), 1);
    EXPECT_EQ(wert(QStringLiteral("select Phase from NichtMoeglAbiFachKombi where Typ='+'")).toString(),
              QStringLiteral("E1Q4"));
}

// After new pairs the pages show their own columns in their order; the rows read again had brought
// the key, order and kind columns ("PK", "Sortierung", "Typ") into view and "Fach 2" before
// "Kursart 1".
TEST_P(AbiFachEinstellungenTest, PagesKeepTheirColumnsAfterNewPairs)
{
    zeigen();
    // Walks the header by visual position and leaves out hidden columns, so one comparison covers
    // both the order and the visibility.
    const auto spalten = [](DataGrid *grid) {
        QStringList out;
        QHeaderView *h = grid->horizontalHeader();
        for (int v = 0; v < h->count(); ++v)
            if (const int c = h->logicalIndex(v); !grid->isColumnHidden(c))
                out << grid->dataset()->field(c)->fieldName();
        return out;
    };
    const QStringList erwartet{"Fach1_ID", "Kursart1", "Fach2_ID", "Kursart2", "Phase"};
    for (const auto &[typ, grid] : {std::pair{"-", editor->grdKombi}, std::pair{"+", editor->grdProfil}}) {
        SCOPED_TRACE(typ);
        ankreuzen = {"D", "PH", "CH"};
        giltFuer.clear();
        editor->KombiEinfuegen(QString::fromLatin1(typ));
        // An empty page would say nothing about columns after new rows, so the test stops here in
        // that case.
        ASSERT_GT(grid->dataset()->recordCount(), 0);
        EXPECT_EQ(spalten(grid), erwartet);
    }
}

TEST_P(AbiFachEinstellungenTest, CloseSetsTheNewLanguageFlagAndShowsAFailingPost)
{
    zeigen();
    // A change the database refuses keeps the form open, with a message.
    db::Query *k = editor->qryKombi();
    exec(QStringLiteral(
        "insert into NichtMoeglAbiFachKombi (Fach1_ID, Fach2_ID, Typ, PK, Phase) values (1, 2, '-', "
        "'-1--2-', 'E1Q4'), (1, 3, '-', '-1--3-', 'E1Q4')"));
    // The rows were written past the editor, so its query has to read them before locate can find
    // one.
    TBasisObjekt::RefreshDatenQuelle(k);
    ASSERT_TRUE(k->locate(QStringLiteral("PK"), QStringLiteral("-1--3-")));
    k->edit();
    // Changing subject 3 to 2 turns the pair into 1-2, whose key "-1--2-" the other row already
    // holds, so the post must fail.
    k->findField(QStringLiteral("Fach2_ID"))->setValue(2);
    EXPECT_FALSE(editor->FormCloseQuery());
    ASSERT_EQ(meldungen.size(), 1u);
    EXPECT_TRUE(
        meldungen.front().text.startsWith(QStringLiteral("Die Änderung kann nicht gespeichert werden")))
        << meldungen.front().text.toStdString();
    // Drops the refused change; with nothing left to post, the second close request goes through.
    k->cancel();
    EXPECT_TRUE(editor->FormCloseQuery());
    editor->FormClose();
    // F1 goes from "-" to "+" and F6 from "+" to "-". For "F" the rule gives no flag, so subject 8
    // keeps the "+" it started with.
    EXPECT_EQ(flag(6, "AlsNeueFSinSII"), QStringLiteral("+"));
    EXPECT_EQ(flag(7, "AlsNeueFSinSII"), QStringLiteral("-"));
    EXPECT_EQ(flag(8, "AlsNeueFSinSII"), QStringLiteral("+"));
}

// The TEST_P cases depend on this instantiation to run; the plain rule test at the top does not.
KATALOG_BACKENDS(AbiFachEinstellungenTest);

} // namespace
