// The actions of the four programme exports find their dialogs in the registry, so the backstage
// menu offers them; their right stays 42.

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/startprozesse.h"

namespace {

TEST(ProgrammExporte, AktionenFindenIhreDialoge)
{
    const std::pair<const char *, const char *> faelle[] = {
        {"Act_DatenAust_AbiturExport", "TfmAbiturExport"},
        {"Act_DatenAust_ZP10Export", "TfrmZP10Export"},
        {"Act_DatenAust_VantrelExport", "TfrmVantrelExport"},
        {"Act_DatenAust_ToviExport", "TfrmToviExpOrt"}};
    for (const auto &[aktion, dialog] : faelle) {
        EXPECT_TRUE(mainwindow::StartDialogRegistriert(QString::fromLatin1(dialog))) << dialog;
        const mainwindow::TAktionsZeile *z = mainwindow::AktionsZeile(QString::fromLatin1(aktion));
        ASSERT_NE(z, nullptr) << aktion;
        EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z)) << aktion;
        EXPECT_EQ(z->recht, 42) << aktion;
    }
}

} // namespace
