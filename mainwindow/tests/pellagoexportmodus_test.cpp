// The Pellago export registers its form for its mode, so that "Pellago Kelv (XML)" appears and
// docks the dialog's main panel; while a form is busy the mode switcher keeps its mode.

#include <QWidget>

#include <gtest/gtest.h>

#include "mainwindow/aktionstabelle.h"
#include "mainwindow/modeswitcher.h"

namespace pellagomodustest {

// Checks the Pellago export's form factory and the hold a busy form has over its mode. The first
// test builds the form straight from its registered factory; the second registers this stub under
// the same name, so that setMode creates it. The flag is static because the test has no pointer to
// the form made for the switcher.
class TBeschaeftigtesFormular : public TModusFormular
{
public:
    explicit TBeschaeftigtesFormular(const TModusKontext &) {}
    QWidget *Formular() override { return &m_w; }
    bool Beschaeftigt() const override { return beschaeftigt; }
    static inline bool beschaeftigt = true;

private:
    QWidget m_w;
};

TEST(PellagoExportModus, FormIsRegisteredAndDocksItsMainPanel)
{
    EXPECT_TRUE(ModusFormularRegistriert(QStringLiteral("TFrm_Pellago_Export")));
    EXPECT_TRUE(ModusVerfuegbar(MODE_EXPORT_PELLAGO_KELV));
    const mainwindow::TAktionsZeile *z =
        mainwindow::AktionsZeile(QStringLiteral("Act_Datenaust_ExportPellago"));
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(mainwindow::AktionVerfuegbar(*z));
    TModusKontext k;
    k.mode = MODE_EXPORT_PELLAGO_KELV;
    std::unique_ptr<TModusFormular> f = ModusFormularFabrik(QStringLiteral("TFrm_Pellago_Export"))(k);
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->Panel(QStringLiteral("layMain")), nullptr);
    EXPECT_FALSE(f->Beschaeftigt());
}

TEST(PellagoExportModus, BusyFormKeepsItsMode)
{
    const TModusFormularFabrik echt = ModusFormularFabrik(QStringLiteral("TFrm_Pellago_Export"));
    // This takes the real factory's place under the same name, so the saved one has to go back at
    // the end, or later tests in the process would get the stub.
    ModusFormularRegistrieren(QStringLiteral("TFrm_Pellago_Export"), [](const TModusKontext &k) {
        return std::unique_ptr<TModusFormular>(std::make_unique<TBeschaeftigtesFormular>(k));
    });
    {
        // The inner scope ends the switcher, and with it the use of the stub, before the real
        // factory returns.
        TModeSwitcher s;
        s.setMode(MODE_EXPORT_PELLAGO_KELV);
        ASSERT_EQ(s.Mode(), MODE_EXPORT_PELLAGO_KELV);
        TBeschaeftigtesFormular::beschaeftigt = true;
        // The same call is made twice and just the flag differs, so the refusal comes from the
        // busy form.
        s.setMode(MODE_UNDEFINED);
        EXPECT_EQ(s.Mode(), MODE_EXPORT_PELLAGO_KELV);
        TBeschaeftigtesFormular::beschaeftigt = false;
        s.setMode(MODE_UNDEFINED);
        EXPECT_EQ(s.Mode(), MODE_UNDEFINED);
    }
    ModusFormularRegistrieren(QStringLiteral("TFrm_Pellago_Export"), echt);
}

} // namespace pellagomodustest
