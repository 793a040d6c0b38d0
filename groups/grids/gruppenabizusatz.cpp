/*
 * A modal grid for entering language certificates, one language at a time. Choosing an entry in
 * the combo box runs SpracheWaehlen, which settles pending edits, sets the language in the data
 * object, shows that language's columns and loads the rows. The window owns the data object, and
 * the base class works on the same one through a reference.
 */
#include "groups/grids/gruppenabizusatz.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

#include "core/db/field.h"
#include "groups/grids/gitterregister.h"
#include "groups/grids/kleinegitterdaten.h"
#include "groups/gruppenaktion.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"

namespace groups {

namespace {
// Same order as the combo box entries, so index 1, Griechisch, gives G.
const char *const kSprachen[] = {"L", "G", "H"};
}

// The base is initialised first, while daten still holds the object; the move into m_daten
// follows.
TFrm_GruppenAbiZusatz::TFrm_GruppenAbiZusatz(std::unique_ptr<TGruppenAbiZusatzDaten> daten, QWidget *parent)
    : TKleinesGitterFenster(*daten, true, parent), m_daten(std::move(daten))
{
    setObjectName(QStringLiteral("TFrm_GruppenAbiZusatz"));
    setWindowTitle(QStringLiteral("Latinum, Graecum, Hebraicum eingeben"));
    m_ladenBeimZeigen = false; // nothing until a language is chosen
    auto *zeile = new QHBoxLayout;
    zeile->addWidget(new QLabel(QStringLiteral("Eingabe für"), this));
    cbSprache = new QComboBox(this);
    cbSprache->addItems(
        {QStringLiteral("Latein"), QStringLiteral("Griechisch"), QStringLiteral("Hebräisch")});
    // Adding items selects the first one, so the choice is cleared by hand.
    cbSprache->setCurrentIndex(-1);
    zeile->addWidget(cbSprache);
    zeile->addStretch();
    oben()->addLayout(zeile);
    for (const char *f : {"Latinum", "KlLatinum", "Graecum", "Hebraicum"})
        grid()->setCheckBoxColumn(QLatin1String(f));
    connect(cbSprache, &QComboBox::activated, this, [this](int i) { SpracheWaehlen(i); });
    spaltenZeigen();
    // The grid takes the visible columns with its model: before a language only the name shows.
    setDataset(nullptr);
    setDataset(&m_daten->Tabelle());
}

TFrm_GruppenAbiZusatz::~TFrm_GruppenAbiZusatz() = default;

void TFrm_GruppenAbiZusatz::SpracheWaehlen(int index)
{
    if (index < 0 || index > 2)
        return;
    // Cancel keeps the loaded language's rows, and its choice.
    if (!AenderungenFragen()) {
        // With G loaded, picking index 2 and cancelling puts the box back to 1; setCurrentIndex
        // doesn't emit activated, so this doesn't call itself again.
        const QString geladen = m_daten->GeladeneSprache();
        for (int i = 0; i < 3; ++i)
            if (geladen == QLatin1String(kSprachen[i]))
                cbSprache->setCurrentIndex(i);
        return;
    }
    cbSprache->setCurrentIndex(index);
    m_daten->Sprache = QLatin1String(kSprachen[index]);
    spaltenZeigen();
    Laden();
}

void TFrm_GruppenAbiZusatz::spaltenZeigen()
{
    db::MemTable &t = m_daten->Tabelle();
    const QStringList sichtbar = TGruppenAbiZusatzDaten::Spalten(m_daten->Sprache);
    for (int i = 0; i < t.fieldCount(); ++i) {
        const QString n = t.field(i)->fieldName();
        t.field(i)->setVisible(n == QLatin1String("NameVorname") || sichtbar.contains(n));
    }
}

// True when the dialog was accepted; without a connection no window opens.
bool GruppenAbiZusatzZeigen(TGruppenAktion &engine, const QVariantMap &)
{
    db::Connection *c = engine.Verbindung();
    if (!c)
        return false;
    auto daten = std::make_unique<TGruppenAbiZusatzDaten>(*c);
    KleinesGitterVorbereiten(*daten, engine, false);
    TFrm_GruppenAbiZusatz f(std::move(daten));
    return ui::execModal(&f) == QDialog::Accepted;
}

} // namespace groups

TESSIL_GITTER_FENSTER("TFrm_GruppenAbiZusatz", &groups::GruppenAbiZusatzZeigen);
