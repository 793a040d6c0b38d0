/*
 * Checks that a form's placement written through the data module is read back unchanged, and under
 * which settings key it is stored.
 */
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/datamodule/dm1.h"
#include "core/util/registry.h"

TEST(DM1Placement, SixFormsKeepTheirPlacementUnderTheRootKey)
{
    QTemporaryDir dir;
    // Has to come before the first settings object is made, so that the user's own settings stay
    // untouched.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath(QStringLiteral("user")));
    TDM1 dm(nullptr);
    EXPECT_EQ(TDM1::PlatzierungsSchluessel().size(), 6);
    // A form that was never stored reports an invalid placement.
    EXPECT_FALSE(dm.PlatzierungLesen(QStringLiteral("frm_Hauptformular\\")).valid);
    TDM1::Placement p;
    p.geometry = QRect(10, 20, 800, 600);
    p.extra.insert(QStringLiteral("gbTelefonnummern.Height"), 120);
    dm.PlatzierungSchreiben(QStringLiteral("frm_Hauptformular\\"), p);
    TDM1::Placement pos;
    pos.geometry = QRect(5, 6, 0, 0); // position only
    dm.PlatzierungSchreiben(QStringLiteral("FrmPrintButtons\\"), pos);
    const TDM1::Placement back = dm.PlatzierungLesen(QStringLiteral("frm_Hauptformular\\"));
    ASSERT_TRUE(back.valid);
    EXPECT_EQ(back.geometry, QRect(10, 20, 800, 600));
    EXPECT_EQ(back.extra.value(QStringLiteral("gbTelefonnummern.Height")).toInt(), 120);
    EXPECT_EQ(dm.PlatzierungLesen(QStringLiteral("FrmPrintButtons\\")).geometry.topLeft(), QPoint(5, 6));
    // Reads the stored value directly, so a wrong root key shows even if reading and writing agree
    // with each other.
    auto settings = util::RegCreateSettings(util::RegRoot::CurrentUser);
    EXPECT_EQ(settings->value(QStringLiteral("Software/Tessil3000/frm_Hauptformular/Width")).toString(),
              u"800");
}
