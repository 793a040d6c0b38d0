// Buttons of the student card that open record dialogs of their own: the primary-school data on
// the school-career page, next year's plan on the current-term page of vocational schools and the
// section's assignments on the grade page. Each shows only while its dialog is registered.

#include <QHBoxLayout>
#include <algorithm>
#include <functional>
#include <QPushButton>

#include "core/datamodule/dm1.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "mainwindow/karteiregeln.h"
#include "mainwindow/karteiseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"

namespace mainwindow {

namespace {

// One button right-aligned in a slim row.
class TDatensatzKnopf : public TKarteiSeitenInhalt
{
public:
    TDatensatzKnopf(QWidget *seite, const char *name, const char *text, const char *dialog,
                    std::function<bool(const TKarteiEingabe &)> passt)
        : TKarteiSeitenInhalt(seite), m_dialog(QString::fromLatin1(dialog)), m_passt(std::move(passt))
    {
        setObjectName(QStringLiteral("pnl") + QString::fromLatin1(name));
        auto *lay = new QHBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addStretch();
        knopf = new QPushButton(QString::fromUtf8(text), this);
        knopf->setObjectName(QString::fromLatin1(name));
        lay->addWidget(knopf);
        // a slim row: the page's stretch belongs to its fields and grids
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(knopf, &QPushButton::clicked, this, [this] {
            const db::Field *id =
                DM1 && DM1->qrySchueler->isActive() ? DM1->qrySchueler->findField(QStringLiteral("ID")) : nullptr;
            if (!id || id->isNull())
                return;
            StartDialogAufrufen(m_dialog, {{QStringLiteral("Schueler_ID"), id->asLargeInt()}});
        });
        setVisible(false);
    }
    void Einrichten(TSchuelerKartei &kartei) override
    {
        m_kartei = &kartei;
        Zeigen();
    }
    void Zeigen() override
    {
        setVisible(m_kartei && StartDialogRegistriert(m_dialog) && m_passt(m_kartei->Eingabe()));
    }
    QPushButton *knopf = nullptr;

private:
    QString m_dialog;
    std::function<bool(const TKarteiEingabe &)> m_passt;
    TSchuelerKartei *m_kartei = nullptr;
};

bool dbIn(TSchulForm sf, std::initializer_list<TSchulForm> l)
{
    return std::find(l.begin(), l.end(), sf) != l.end();
}

[[maybe_unused]] const bool g_datensatzKnoepfe = [] {
    const auto knopf = [](const char *seite, int reihenfolge, const char *name, const char *text,
                          const char *dialog, std::function<bool(const TKarteiEingabe &)> passt) {
        KarteiSeitenInhaltRegistrieren(QString::fromLatin1(seite), reihenfolge,
                                       [=](QWidget *s) { return new TDatensatzKnopf(s, name, text, dialog, passt); });
    };
    knopf("tsSchulbesuch", 30, "btnGSDaten", "Grundschuldaten eingeben", "TFrm_SchuelerGSDaten",
          [](const TKarteiEingabe &e) { return e.darf(11) && !dbIn(e.SF, {sfG, sfS, sfWB, sfBK, sfSB}); });
    knopf("tsAktHJ", 40, "btnNSJ_BK", "Nächstes Schuljahr", "TFrm_NSJ_BK",
          [](const TKarteiEingabe &e) { return dbIn(e.SF, {sfBK, sfSB}); });
    knopf("tsLD_Faecher", 20, "btnZuweisungen", "Zuweisung", "TFrm_Zuweisungen",
          [](const TKarteiEingabe &e) { return dbIn(e.SF, {sfH, sfV, sfGE, sfSK, sfGM, sfPS}); });
    return true;
}();

} // namespace

} // namespace mainwindow

