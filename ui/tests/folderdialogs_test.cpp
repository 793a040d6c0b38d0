/*
 * Drives the file mask, folder selection and folder browsing dialogs without a user. Where a call
 * would wait for input, a function installed with setModalAnswerer receives the request, may
 * operate the dialog and returns the answer: 1 accepts and 2 cancels. It stays installed until
 * replaced, so the tests that set one clear it at their end. The mask and layout tests that need
 * no modal run work on the dialog object directly.
 */
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "qtprint.h"
#include "ui/folderdialogs.h"
#include "ui/modalhook.h"

using namespace ui;

namespace {

TEST(FileMask, OpensWithTheMaskSplitIntoTheLists)
{
    TfrmFilemask dlg;
    dlg.setDateimaske(QStringLiteral("<sj>\\<kl>\\<nv>_<d>"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Dateimaske"));
    EXPECT_EQ(dlg.labels(dlg.DirListbox), (QStringList{"Schuljahr", "Klasse"}));
    EXPECT_EQ(dlg.labels(dlg.FileListbox), (QStringList{"Name, Vorname", "Datum"}));
    // The source list offers eleven placeholders, and the four already placed by the mask are
    // taken out of it.
    EXPECT_EQ(dlg.SrcListbox->count(), 11 - 4);
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("<sj>\\<kl>\\<nv>_<d>"));
    // Unknown keys, text outside placeholders and an unclosed "<" are ignored.
    TfrmFilemask odd;
    // Keys match in either case: <AB> stands before the backslash and lands in the folder list,
    // <Z> after it in the file list. <zz> is unknown and <kl has no closing bracket, so both drop
    // out.
    odd.setDateimaske(QStringLiteral("x<AB>y\\<zz>_<Z>_<kl"));
    EXPECT_EQ(odd.labels(odd.DirListbox), (QStringList{"Abschnitt"}));
    EXPECT_EQ(odd.labels(odd.FileListbox), (QStringList{"Uhrzeit"}));
}

TEST(FileMask, DropsButtonsAndBuildingTheMask)
{
    TfrmFilemask dlg;
    dlg.setDateimaske(QString());
    // Looks the row up by label at each call, because a move out of the list shifts the rows
    // behind it.
    auto rowOf = [&](QListWidget *l, const QString &label) {
        return l->row(l->findItems(label, Qt::MatchExactly).value(0));
    };
    // This placeholder is allowed in the file name but not in a folder. The refused move leaves it
    // in the source list, where the next line finds it again.
    EXPECT_FALSE(dlg.moveItem(dlg.SrcListbox, rowOf(dlg.SrcListbox, "Gruppenmerkmal"), dlg.DirListbox));
    EXPECT_TRUE(dlg.moveItem(dlg.SrcListbox, rowOf(dlg.SrcListbox, "Gruppenmerkmal"), dlg.FileListbox));
    EXPECT_TRUE(dlg.moveItem(dlg.SrcListbox, rowOf(dlg.SrcListbox, "Abschnitt"), dlg.DirListbox));
    EXPECT_TRUE(dlg.moveItem(dlg.SrcListbox, rowOf(dlg.SrcListbox, "Klasse"), dlg.DirListbox));
    // Each folder entry is followed by a backslash, then come the file name entries, whatever the
    // order of the moves between the lists.
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("<ab>\\<kl>\\<g>"));
    // The button moves the current entry up one place, so <kl> in row 1 changes places with <ab>
    // in row 0.
    dlg.DirListbox->setCurrentRow(1);
    QTest::mouseClick(dlg.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("<kl>\\<ab>\\<g>"));
    dlg.DirListbox->setCurrentRow(0);
    QTest::mouseClick(dlg.SpeedButton1, Qt::LeftButton); // already first: nothing
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("<kl>\\<ab>\\<g>"));
    EXPECT_TRUE(dlg.moveItem(dlg.FileListbox, 0, dlg.SrcListbox));
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("<kl>\\<ab>\\")); // empty file-name part ends with "\"
}

TEST(FileMask, DialogResultOrEmptyOnCancel)
{
    int answer = 2;
    // Captures answer by reference, so changing the variable switches the same function from
    // cancel to accept. The edit text is set both times, yet the cancelled call must return an
    // empty string.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TfrmFilemask *>(r.dialog))
            d->Edit1->setText(QStringLiteral("<nvgd>\\<f>_<d>"));
        return answer;
    });
    EXPECT_EQ(FileMaskDialog(QStringLiteral("<sj>\\<kl>\\<nv>_<d>")), QString());
    answer = 1;
    EXPECT_EQ(FileMaskDialog(QStringLiteral("<sj>")), QStringLiteral("<nvgd>\\<f>_<d>"));
    // Must run before the test returns, since the installed function refers to the local variable
    // answer.
    setModalAnswerer({});
}

TEST(SelectDirectory, KindChoiceNewFolderAndResult)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Schule/Zeugnisse"));
    QDir(dir.path()).mkpath(QStringLiteral("Privat"));
    QString seenKindVisible;
    // One text is used up by each of the three new folder clicks: the first creates the folder,
    // the second meets an existing one and the third is refused.
    QStringList texts{QStringLiteral("Neu"), QStringLiteral("Neu"), QStringLiteral("../ausserhalb")};
    QStringList messages;
    // Runs nested: the clicks made inside the dialog branch ask for a name or show a message
    // through this same function, so those kinds are handled before the cast to the dialog.
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        if (r.kind == ModalRequest::Text)
            return texts.isEmpty() ? QVariant() : QVariant(texts.takeFirst());
        if (r.kind == ModalRequest::PlainMessage) {
            messages << r.text;
            return {};
        }
        auto *d = qobject_cast<TFrm_SelectDirectory *>(r.dialog);
        if (!d)
            return {};
        seenKindVisible = d->cbxDirectoryType->isHidden() ? "hidden" : "shown";
        d->setKindFolders(dir.filePath("Schule"), dir.filePath("Privat"));
        EXPECT_TRUE(d->bntNewDirClick()); // creates Zeugnisse/Neu and selects it
        d->setDirectory(dir.filePath(QStringLiteral("Schule/Zeugnisse")));
        EXPECT_FALSE(d->bntNewDirClick()); // exists already: nothing
        EXPECT_EQ(d->Directory(), dir.filePath(QStringLiteral("Schule/Zeugnisse")));
        d->setDirectory(dir.filePath(QStringLiteral("Schule/Zeugnisse/Neu")));
        EXPECT_FALSE(d->bntNewDirClick()); // not a plain name: refused
        return 1;
    });
    QString folder = dir.filePath(QStringLiteral("Schule/Zeugnisse"));
    // The folder argument is both start and result. The final -1 hides the choice of folder kind,
    // while the 1 further down shows it.
    EXPECT_TRUE(SelectDirectoryDialog(dir.filePath(QStringLiteral("Schule")), QString(), folder, -1));
    EXPECT_EQ(seenKindVisible, QStringLiteral("hidden"));
    EXPECT_EQ(folder, dir.filePath(QStringLiteral("Schule/Zeugnisse/Neu")));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Schule/ausserhalb"))).exists());
    EXPECT_EQ(messages, (QStringList{"Verzeichnis konnte nicht angelegt werden"}));

    QString other = dir.filePath(QStringLiteral("Privat"));
    setModalAnswerer([&](const ModalRequest &r) -> QVariant {
        if (auto *d = qobject_cast<TFrm_SelectDirectory *>(r.dialog)) {
            seenKindVisible = d->cbxDirectoryType->isHidden() ? "hidden" : "shown";
            return 2;
        }
        return {};
    });
    EXPECT_FALSE(SelectDirectoryDialog(QString(), QString(), other, 1));
    EXPECT_EQ(seenKindVisible, QStringLiteral("shown"));
    // Cancelling leaves the caller's folder as it was.
    EXPECT_EQ(other, dir.filePath(QStringLiteral("Privat")));
    setModalAnswerer({});
}

TEST(SelectDirectory, ButtonsStayCentred)
{
    TFrm_SelectDirectory dlg;
    dlg.resize(600, 300);
    dlg.show();
    const int middle = dlg.Button1->parentWidget()->width() / 2;
    // QRect::right() is the last pixel inside the button, hence the + 1. With a parent 600 wide,
    // the first button ends at 285 and the second starts at 315.
    EXPECT_EQ(dlg.Button1->geometry().right() + 1, middle - 15);
    EXPECT_EQ(dlg.Button2->x(), middle + 15);
}

TEST(BrowseForFolder, TakesTheChosenFolder)
{
    setModalAnswerer([](const ModalRequest &r) -> QVariant {
        // Building the answer from the requested directory proves that the caller's folder was
        // passed on as the starting point.
        return r.kind == ModalRequest::Directory ? QVariant(r.directory + QStringLiteral("/Export"))
                                                 : QVariant();
    });
    QString folder = QStringLiteral("/srv/daten");
    EXPECT_TRUE(BrowseForFolder(QStringLiteral("Ausgabeverzeichnis"), QStringLiteral("Wählen"), folder));
    EXPECT_EQ(folder, QStringLiteral("/srv/daten/Export"));
    // An empty answer counts as cancelled, so the folder chosen before must survive.
    setModalAnswerer([](const ModalRequest &) -> QVariant { return QString(); });
    EXPECT_FALSE(BrowseForFolder(QStringLiteral("Ausgabeverzeichnis"), QString(), folder));
    EXPECT_EQ(folder, QStringLiteral("/srv/daten/Export"));
    setModalAnswerer({});
}

} // namespace
