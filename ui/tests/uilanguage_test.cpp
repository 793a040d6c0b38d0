/*
 * Checks that installing the German language turns Qt's own button texts, dialog strings and date
 * editors German whatever the default locale was. The locale and translators belong to the whole
 * application, so the test puts them back at its end.
 */
#include "ui/uilanguage.h"

#include <QApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Qt's own texts and editors in German under a machine locale that is not.
TEST(UiLanguage, QtTextsAndEditorsSpeakGerman)
{
    const QLocale before;
    // Starts from the C locale, so German found afterwards must come from the call and not from
    // the machine.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(ui::InstallGermanLanguage(*qApp)) << "qtbase_de.qm missing (qt6-translations-l10n)";
    EXPECT_EQ(QLocale().language(), QLocale::German);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    // Translated button texts may carry a mnemonic ampersand, which is not compared.
    EXPECT_EQ(box.button(QDialogButtonBox::Save)->text().remove(u'&'), QStringLiteral("Speichern"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Suchen in:"));
    QDateEdit edit(QDate(2026, 10, 1));
    EXPECT_EQ(edit.text(), QStringLiteral("01.10.26"));
    for (QTranslator *t : qApp->findChildren<QTranslator *>(Qt::FindDirectChildrenOnly)) {
        // Unhooked first, because the deletion waits for the event loop.
        QCoreApplication::removeTranslator(t);
        t->deleteLater();
    }
    QLocale::setDefault(before);
}

} // namespace
