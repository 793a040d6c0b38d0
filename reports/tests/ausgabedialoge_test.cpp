/*
 * Checks the output choice of a report: which entries are offered, which one is preselected for a
 * given device, and what the chosen entry writes into TDruckOptionen. The numeric entry codes link
 * the tests, because the list of entries, the preselection and the result are all expressed in
 * them. The first three tests call the functions and dialog objects directly without showing a
 * window. The last one goes through the modal calls, where an answerer presses the dialog's
 * buttons in place of a user.
 */
#include <QAbstractButton>
#include <QPushButton>

#include <gtest/gtest.h>

#include "reports/ausgabedialoge.h"
#include "reports/tests/scopedanswerer.h"
#include "ui/modalhook.h"

namespace {

using reports::AusgabeEintrag;
using reports::TDruckOptionen;

// Reduces the entries to their codes in display order, so one comparison covers both the selection
// and the sequence.
QList<int> codes(const QList<AusgabeEintrag> &items)
{
    QList<int> out;
    for (const AusgabeEintrag &e : items)
        out << e.code;
    return out;
}

TEST(Ausgabedialoge, SelgrpItemsByFlags)
{
    struct Case
    {
        bool archiv, zeugnis, mail, serien, nonStd;
        QList<int> codes;
    };
    // The codes stand in display order, which is not numeric: 7 comes before 3. Compared with the
    // first row, the archive flag adds 1 and 4; certificate, mail, serial mail and non-standard
    // device add 7, 3, 6 and 5.
    const QList<Case> cases = {
        {false, false, false, false, false, {0, 2}},
        {true, false, false, false, false, {0, 1, 2, 4}},
        {true, true, true, true, false, {0, 1, 2, 4, 7, 3, 6}},
        {false, true, true, false, true, {0, 2, 7, 3, 5}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(codes(reports::SelgrpEintraege(c.archiv, c.zeugnis, c.mail, c.serien, c.nonStd,
                                                 QStringLiteral("XLS"))),
                  c.codes);
    const QList<AusgabeEintrag> all =
        reports::SelgrpEintraege(true, true, true, true, true, QStringLiteral("XLSData"));
    const QStringList texts{QStringLiteral("erst Vorschau"),
                            QStringLiteral("Drucker mit Archivierung"),
                            QStringLiteral("Drucker ohne Archivierung"),
                            QStringLiteral("nur Archivierung (in Dokumentenverwaltung)"),
                            QStringLiteral("Archivierung in Zeugnisverzeichnis"),
                            QStringLiteral("als E-Mail versenden"),
                            QStringLiteral("als Serien-E-Mail versenden"),
                            QStringLiteral("Report-Voreinstellung (XLSData)")};
    // Stops the test on a length mismatch, since the loop below indexes both lists with the same
    // counter.
    ASSERT_EQ(all.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(all.at(i).text, texts.at(i));
    // Code 2 changes its wording with the archive flag: with an archive it reads "Drucker ohne
    // Archivierung", without one there is no other printer entry to set it apart from.
    EXPECT_EQ(reports::SelgrpEintraege(false, false, false, false, false, {}).at(1).text,
              QStringLiteral("sofort zum Drucker senden"));
}

TEST(Ausgabedialoge, SelgrpPreselectionAndResult)
{
    struct Case
    {
        bool archiv;
        QString device;
        int preselectedCode;
        QString resultDevice;
        bool inDokverw, inZeugnisDir;
    };
    // The device that comes back can differ from the one put in. "Printer" without an archive
    // preselects code 2 and returns as "NurDrucker", because the archiving printer entry is not
    // offered; "XLSData" selects code 5 and returns as "Vorgabe".
    const QList<Case> cases = {
        {true, QStringLiteral("Screen"), 0, QStringLiteral("Screen"), false, false},
        {true, QStringLiteral("Printer"), 1, QStringLiteral("Printer"), true, false},
        {false, QStringLiteral("Printer"), 2, QStringLiteral("NurDrucker"), false, false},
        {true, QStringLiteral("NurDrucker"), 2, QStringLiteral("NurDrucker"), false, false},
        {true, QStringLiteral("PDF"), 4, QStringLiteral("PDF"), true, false},
        {false, QStringLiteral("PDF"), 0, QStringLiteral("Screen"), false, false}, // no archive item
        {true, QStringLiteral("E-Mail"), 3, QStringLiteral("E-Mail"), false, false},
        {true, QStringLiteral("Serien-E-Mail"), 1, QStringLiteral("Printer"), true, false},
        {false, QStringLiteral("XLSData"), 5, QStringLiteral("Vorgabe"), false, false},
    };
    for (const Case &c : cases) {
        reports::TSelgrpDlg dlg(c.archiv, true, true, false);
        TDruckOptionen in;
        in.AusgabeGeraet = c.device;
        in.SchuelerMenge = reports::smMarkiert;
        // Both flags start as true although no row expects them in the result, which shows that
        // Ergebnis resets them instead of passing them through.
        in.IsAborted = true;
        in.InZeugnisDir = true;
        dlg.SetDruckOptionen(in);
        // Guards the at() below against the index -1, which stands for no selection.
        ASSERT_GE(dlg.GewaehltesGeraet(), 0) << c.device.toStdString();
        EXPECT_EQ(dlg.Eintraege().at(dlg.GewaehltesGeraet()).code, c.preselectedCode)
            << c.device.toStdString();
        EXPECT_EQ(dlg.GewaehlteGruppe(), 1);
        const TDruckOptionen out = dlg.Ergebnis();
        EXPECT_EQ(out.AusgabeGeraet, c.resultDevice) << c.device.toStdString();
        EXPECT_EQ(out.InDokverw, c.inDokverw) << c.device.toStdString();
        EXPECT_EQ(out.InZeugnisDir, c.inZeugnisDir) << c.device.toStdString();
        EXPECT_FALSE(out.IsAborted);
        EXPECT_EQ(out.SchuelerMenge, reports::smMarkiert);
    }
    // The certificate folder sets both archive flags.
    TDruckOptionen o;
    // Codes 4 and 7 both give the device "PDF"; only InZeugnisDir tells them apart. The
    // preselection table does not reach code 7, so it is tested directly.
    reports::SelgrpErgebnis(7, o);
    EXPECT_EQ(o.AusgabeGeraet, QStringLiteral("PDF"));
    EXPECT_TRUE(o.InDokverw && o.InZeugnisDir);
}

TEST(Ausgabedialoge, ShortDialogItemsAndPreselection)
{
    struct Case
    {
        bool mail, serien;
        QString device;
        QList<int> codes;
        int preselected; // index, -1 none
    };
    // The last number is a position in the list, not a code: for "E-Mail" it is index 2, where
    // code 3 stands. "Printer" selects the plain printer entry, while "NurDrucker" selects nothing
    // here.
    const QList<Case> cases = {
        {false, false, QStringLiteral("Screen"), {0, 2}, 0},
        {false, true, QStringLiteral("Printer"), {0, 2}, 1}, // serial only together with single e-mail
        {true, true, QStringLiteral("E-Mail"), {0, 2, 3, 6}, 2},
        {false, false, QStringLiteral("E-Mail"), {0, 2}, -1},
        {true, false, QStringLiteral("NurDrucker"), {0, 2, 3}, -1},
    };
    for (const Case &c : cases) {
        // Serial mail is passed on only together with mail, so the second row reaches the
        // constructor as false, false.
        reports::TfrmAusgabeDlg dlg(c.mail, c.mail && c.serien);
        TDruckOptionen in;
        in.AusgabeGeraet = c.device;
        dlg.SetDruckOptionen(in);
        EXPECT_EQ(codes(dlg.Eintraege()), c.codes) << c.device.toStdString();
        EXPECT_EQ(dlg.GewaehltesGeraet(), c.preselected) << c.device.toStdString();
        // OK is enabled exactly when something is preselected, so the dialog cannot be confirmed
        // without a device.
        EXPECT_EQ(dlg.OkAktiv(), c.preselected >= 0);
    }
}

TEST(Ausgabedialoge, ChoiceReturnsThroughTheModalHook)
{
    struct Case
    {
        QString start;
        bool mail;
        QString click; // item text to choose, empty: none
        bool ok;
        bool expected;
        QString device;
    };
    const QList<Case> cases = {
        {QStringLiteral("Printer"), true, QStringLiteral("als E-Mail versenden"), true, true,
         QStringLiteral("E-Mail")},
        {QStringLiteral("Screen"), false, QStringLiteral("sofort zum Drucker senden"), true, true,
         QStringLiteral("NurDrucker")},
        // cancelled: the caller's options stay
        {QStringLiteral("Printer"), false, QStringLiteral("erst Vorschau"), false, false,
         QStringLiteral("Printer")},
        // two items and "E-Mail": nothing preselected, so "OK" alone closes nothing
        {QStringLiteral("E-Mail"), false, QString(), true, false, QStringLiteral("E-Mail")},
    };
    for (const Case &c : cases) {
        // The answerer works inside the open dialog: it clicks the entry with the wanted text
        // first and then OK or Abbrechen. It returns an empty value, so the outcome comes from the
        // buttons alone.
        reportstest::ScopedAnswerer answerer([&](const ui::ModalRequest &r) -> QVariant {
            if (r.kind != ui::ModalRequest::Dialog)
                return {};
            EXPECT_EQ(r.caption, QStringLiteral("Auswahl"));
            EXPECT_TRUE(r.dialog->windowFlags() & Qt::WindowStaysOnTopHint);
            for (QAbstractButton *b : r.dialog->findChildren<QAbstractButton *>())
                if (!c.click.isEmpty() && b->text() == c.click)
                    b->click();
            auto *button = r.dialog->findChild<QPushButton *>(c.ok ? QStringLiteral("btnOK")
                                                                   : QStringLiteral("btnAbbrechen"));
            button->setEnabled(true); // pressed even when disabled, to show that OK needs a choice
            button->click();
            return {};
        });
        TDruckOptionen options;
        options.AusgabeGeraet = c.start;
        EXPECT_EQ(reports::AusgabeGeraetWaehlen(options, false, c.mail), c.expected) << c.click.toStdString();
        // Also checked for the rows that return false, where the device has to be the one from the
        // start.
        EXPECT_EQ(options.AusgabeGeraet, c.device) << c.click.toStdString();
    }

    // The device and group dialog hands back device and student set.
    reportstest::ScopedAnswerer answerer([](const ui::ModalRequest &r) -> QVariant {
        // One pass clicks both the device and the student group, as the dialog offers both as
        // buttons with their own texts. The answerer of the loop above has already gone out of
        // scope here.
        for (QAbstractButton *b : r.dialog->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("nur Archivierung (in Dokumentenverwaltung)") ||
                b->text() == QStringLiteral("die ganze Gruppe"))
                b->click();
        r.dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        return {};
    });
    TDruckOptionen options;
    EXPECT_TRUE(reports::AusgabeGeraetUndGruppeWaehlen(true, false, false, options, true));
    EXPECT_EQ(options.AusgabeGeraet, QStringLiteral("PDF"));
    EXPECT_TRUE(options.InDokverw);
    EXPECT_EQ(options.SchuelerMenge, reports::smGruppe);
}

} // namespace
