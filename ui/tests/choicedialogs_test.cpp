/*
 * Drives two small choice dialogs and two form helpers without a user. A modal answerer set
 * through ui::setModalAnswerer takes the place of the user: it gets the open dialog, reads or
 * changes its widgets and returns the dialog result, so it must be set before the call that runs
 * the dialog. It is shared by the whole process and is therefore emptied again after use. The
 * group tests read their list from a small SQLite database built for each test; the date and
 * helper tests need only widgets. The last test writes pictures of both dialogs and is skipped
 * unless a folder is named.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "core/db/connection.h"
#include "core/db/query.h"
#include "ui/datumwahl.h"
#include "ui/formhelpers.h"
#include "ui/modalhook.h"
#include "ui/personengruppewahl.h"

namespace {

class GroupDialog : public testing::Test
{
protected:
    // A failed ASSERT here ends the setup and gtest then skips the test body, so no test runs
    // against a half-built database.
    void SetUp() override
    {
        db::ConnectionParams p;
        p.kind = db::DriverKind::SQLite;
        p.database = dir.filePath(QStringLiteral("gruppen.sqlite"));
        p.options.insert(QStringLiteral("create"), true);
        ASSERT_TRUE(conn.open(p));
        ASSERT_TRUE(
            conn.execute(QStringLiteral("CREATE TABLE Personengruppen (ID INTEGER PRIMARY KEY, Gruppenname "
                                        "VARCHAR(100))")));
        // The ids run against the alphabet: Förderverein has 3, Elternbeirat 8. A list sorted by
        // name therefore starts with id 8, which tells it apart from one sorted by id.
        ASSERT_TRUE(conn.execute(QStringLiteral("INSERT INTO Personengruppen VALUES (3, 'Förderverein'), "
                                                "(8, 'Elternbeirat')")));
    }
    // The answerers hold references to locals of the test body, so none may outlive its test.
    void TearDown() override { ui::setModalAnswerer({}); }

    // Declared before conn, so it is destroyed after it: the connection is gone before the folder
    // with its database file is removed.
    QTemporaryDir dir;
    db::Connection conn;
};

} // namespace

TEST_F(GroupDialog, ChoosingAGroupGivesItsIdAndClosingWithoutAChoiceGivesMinusOne)
{
    // With the list sorted by name, index 0 is Elternbeirat (8) and index 1 Förderverein (3).
    // Accepting with no entry chosen and rejecting with one chosen both come out as -1.
    struct Case
    {
        int pick; // index in the list, -1: none
        int result;
        int expected;
    } cases[] = {{0, QDialog::Accepted, 8},
                 {1, QDialog::Accepted, 3},
                 {-1, QDialog::Accepted, -1},
                 {0, QDialog::Rejected, -1}};
    for (const Case &c : cases) {
        QStringList seen;
        ui::setModalAnswerer([&](const ui::ModalRequest &r) -> QVariant {
            auto *d = qobject_cast<TFrm_PersonenGruppeWahl *>(r.dialog);
            EXPECT_NE(d, nullptr);
            if (!d)
                return QDialog::Rejected;
            seen << d->windowTitle();
            for (int i = 0; i < d->lucbxGruppe->count(); ++i)
                seen << d->lucbxGruppe->itemText(i);
            // An index of -1 takes the choice away from the combo box, which is the case of a user
            // who picks nothing.
            d->lucbxGruppe->setCurrentIndex(c.pick);
            return c.result;
        });
        EXPECT_EQ(PersonenGruppeWaehlen(&conn), c.expected) << c.pick;
        // The list is compared as a whole: title, then the two names in alphabetical order, with
        // no blank entry. A dialog run twice would have added its texts twice and fail here.
        EXPECT_EQ(seen, QStringList({QStringLiteral("Personengruppe auswählen"),
                                     QStringLiteral("Elternbeirat"), QStringLiteral("Förderverein")}));
    }
}

TEST_F(GroupDialog, TheListIsReadWhenTheDialogIsShown)
{
    TFrm_PersonenGruppeWahl dialog(&conn);
    // Constructing the dialog must not run the query; only showing it does. Gruppe_ID() is -1 on
    // both sides of that, because filling the list chooses no entry.
    EXPECT_FALSE(dialog.qryGruppen()->isActive());
    EXPECT_EQ(dialog.Gruppe_ID(), -1);
    dialog.show();
    EXPECT_TRUE(dialog.qryGruppen()->isActive());
    EXPECT_EQ(dialog.lucbxGruppe->count(), 2);
    EXPECT_EQ(dialog.Gruppe_ID(), -1);
}

TEST(DateDialog, ConfirmedWithoutChangesGivesTodayExactly)
{
    TfrmDatumWahl dialog;
    EXPECT_EQ(dialog.windowTitle(), u"Datum auswählen");
    // Accepts without touching the widgets, so the dialog has to supply its own starting values:
    // today and kind 0.
    ui::setModalAnswerer([](const ui::ModalRequest &) -> QVariant { return QDialog::Accepted; });
    EXPECT_EQ(ui::execModal(&dialog), QDialog::Accepted);
    EXPECT_EQ(dialog.Datum(), QDate::currentDate());
    EXPECT_EQ(dialog.DatumsArt(), 0);
    // The dialog has already closed, yet the getters follow the widgets: they answer with their
    // present contents, not with a copy taken on closing.
    dialog.cbxDatumsArt->setCurrentIndex(1);
    dialog.edDatum->setDate(QDate(2026, 5, 14));
    EXPECT_EQ(dialog.DatumsArt(), 1);
    EXPECT_EQ(dialog.Datum(), QDate(2026, 5, 14));
    dialog.edDatum->clear(); // a date edit keeps a date
    EXPECT_TRUE(dialog.Datum().isValid());
    EXPECT_EQ(dialog.cbxDatumsArt->itemText(0), u"Exaktes Datum");
    EXPECT_EQ(dialog.cbxDatumsArt->itemText(1), u"Ab Datum");
    // There is no fixture here to do it, so the test removes its answerer itself.
    ui::setModalAnswerer({});
}

TEST(FormHelpers, DropDownRowsFromSevenOn)
{
    // The box starts at 10 rows. A setting of 6 is below the threshold and leaves the 10; 7 is the
    // smallest setting that is taken over; 20 shows that larger ones are too.
    for (const auto &[setting, expected] : {std::pair{6, 10}, {7, 7}, {20, 20}}) {
        QWidget form;
        auto *box = new QComboBox(&form);
        box->setMaxVisibleItems(10);
        ui::LookupDropDownAnzahlSetzen(&form, setting);
        EXPECT_EQ(box->maxVisibleItems(), expected) << setting;
    }
}

namespace {

// A plain label, a starred one, a tagged check box and a grid with a starred column title.
struct MarkierForm
{
    // Must stay the first member: the widgets below name it as parent in their initialisers, and
    // it deletes them when it is destroyed as the last member.
    QWidget form;
    QLabel *plain = new QLabel(QStringLiteral("Name"), &form);
    QLabel *starred = new QLabel(QStringLiteral("Staatsangehörigkeit *"), &form);
    QCheckBox *tagged = new QCheckBox(QStringLiteral("Aussiedler"), &form);
    QTableView *grid = new QTableView(&form);
    QStandardItemModel model{1, 2};
    MarkierForm()
    {
        // The caption has no star, so the property alone has to mark this check box.
        tagged->setProperty("Tag", 1);
        model.setHorizontalHeaderLabels({QStringLiteral("Klasse"), QStringLiteral("Jahrgang*")});
        grid->setModel(&model);
    }
};

} // namespace

TEST(FormHelpers, StatisticFieldsAreBoldAndMarkedOnesColoured)
{
    MarkierForm m;
    auto *plain = m.plain;
    auto *starred = m.starred;
    auto *tagged = m.tagged;
    auto *grid = m.grid;
    QStandardItemModel &model = m.model;
    // Without the third argument all captions turn bold, the plain one included; the colour goes
    // only to the marked ones.
    ui::StatistikFelderMarkieren(&m.form, QColor(Qt::red));
    for (QWidget *w : std::initializer_list<QWidget *>{plain, starred, tagged})
        EXPECT_TRUE(w->font().bold());
    EXPECT_TRUE(grid->horizontalHeader()->font().bold());
    EXPECT_TRUE(plain->styleSheet().isEmpty());
    EXPECT_TRUE(starred->styleSheet().contains(QStringLiteral("#ff0000")));
    EXPECT_TRUE(tagged->styleSheet().contains(QStringLiteral("#ff0000")));
    // A grid has no style sheet per title, so the colour is looked for in the model's header data:
    // section 1 (Jahrgang*) has it, section 0 answers with no value at all.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ForegroundRole).isValid());
}

// Without every caption in bold only the marked fields change: bold and in the colour.
TEST(FormHelpers, OnlyTheMarkedFieldsChangeWithoutEveryCaptionBold)
{
    MarkierForm m;
    ui::StatistikFelderMarkieren(&m.form, QColor(Qt::red), false);
    EXPECT_FALSE(m.plain->font().bold());
    EXPECT_TRUE(m.plain->styleSheet().isEmpty());
    for (QWidget *w : std::initializer_list<QWidget *>{m.starred, m.tagged}) {
        EXPECT_TRUE(w->font().bold());
        EXPECT_TRUE(w->styleSheet().contains(QStringLiteral("#ff0000")));
    }
    // The starred column still gets its colour through the model, although the header's own font
    // stays as it was.
    EXPECT_FALSE(m.grid->horizontalHeader()->font().bold());
    EXPECT_EQ(m.model.headerData(1, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
}

// Rendered with the other windows when TESSIL_UI_SCREENSHOTS names a folder.
TEST_F(GroupDialog, ScreenshotsOfBothDialogs)
{
    const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    if (out.isEmpty())
        GTEST_SKIP() << "set TESSIL_UI_SCREENSHOTS to a folder to render the windows";
    QDir().mkpath(out);
    auto shoot = [&](QWidget *w, const char *name) {
        w->show();
        // Showing posts layout and paint events, and handling these can post more, so several
        // rounds run before the picture is taken.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        const QPixmap content = w->grab();
        const int bar = 22;
        // Leaves room for a title bar of 22 pixels on top and a frame of one pixel on the other
        // sides: contents of 300 x 100 give a picture of 302 x 123, with the contents drawn at (1,
        // 22).
        QImage img(content.width() + 2, content.height() + bar + 1, QImage::Format_RGB32);
        img.fill(QColor(90, 110, 140));
        QPainter p(&img);
        p.drawPixmap(1, bar, content);
        p.setPen(Qt::white);
        p.drawText(QRect(8, 0, img.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft, w->windowTitle());
        // The painter has to let go of the image before it is saved.
        p.end();
        EXPECT_TRUE(img.save(QDir(out).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
    };
    TFrm_PersonenGruppeWahl groups(&conn);
    shoot(&groups, "personengruppe-auswaehlen");
    TfrmDatumWahl date;
    shoot(&date, "datum-auswaehlen");
}
