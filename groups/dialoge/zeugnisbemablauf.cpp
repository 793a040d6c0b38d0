/*
 * Runs the group entry of report remarks as a chain: kind dialog, remark editor, then one group
 * operation. The chosen kind's index becomes the editor's defaults, the editor's lines become one
 * text, and text, confirmation and the kind dialog's own answers travel to the engine in a single
 * option map. Cancelling either dialog returns false before ListeFuellen and the operation are
 * reached.
 */
#include "groups/dialoge/zeugnisbemablauf.h"

#include <QStringList>
#include <optional>

#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/ops/zeugnisbemerkungen.h"
#include "signin/settings.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// The length limit of a remark kind from the settings; 0: none.
int maxZeichen(const QString &einstellung)
{
    // Without loaded settings no limit applies.
    if (!TessilSettings)
        return 0;
    const TTessilSettings &s = *TessilSettings;
    if (einstellung == QLatin1String("MaxZeichen_ASV"))
        return s.FMaxASV;
    if (einstellung == QLatin1String("MaxZeichen_AUE"))
        return s.FMaxAUE;
    if (einstellung == QLatin1String("MaxZeichen_LELS"))
        return s.FMaxLELS;
    // Any name not tested above, an empty one included, ends at this limit.
    return s.FMaxZB;
}

bool ja(TGruppenAktion &engine, const QString &text)
{
    // When the engine carries a `frage` callback it answers in place of the message box, so the
    // sequence can run without a window.
    if (engine.frage)
        return engine.frage(text);
    return ui::MessageDialog(text, ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
}

} // namespace

QVariantMap ZeugnisBemEditorVorgaben(int art, bool grundschule)
{
    // An index outside the list gives an empty map, which ZeugnisBemerkungenAblauf takes as the
    // sign to stop.
    if (art < 0 || art >= BemerkungsArten().size())
        return {};
    const TBemerkungsArt &a = BemerkungsArten().at(art);
    return {{QStringLiteral("FloskelObergruppe"), QString::fromLatin1(a.floskelGruppe)},
            {QStringLiteral("MaxZeichen"), maxZeichen(QString::fromLatin1(a.maxZeichen))},
            {QStringLiteral("Titel"), QStringLiteral("Gruppenweise Eingabe von Zeugnisbemerkungen")},
            {QStringLiteral("IstGrundschule"), grundschule}};
}

bool ZeugnisBemerkungenAblauf(TGruppenAktion &engine)
{
    const TGruppenOptionen *artDialog = GruppenOptionen(QStringLiteral("TFrm_Bemerkungsart"));
    const TGruppenOptionen *editor = GruppenOptionen(QString::fromLatin1(ZeugnisBemEditor));
    if (!artDialog)
        return false;
    // Tested before the kind dialog opens, so that nobody picks a kind for an editor that cannot
    // follow.
    if (!editor) {
        ui::MessageDialog(QStringLiteral("Der Bemerkungseditor steht nicht zur Verfügung."), ui::mtWarning,
                          ui::mbOK);
        return false;
    }
    const std::optional<QVariantMap> wahl = (*artDialog)({});
    if (!wahl)
        return false;
    const int art = wahl->value(QStringLiteral("Bemerkungsart")).toInt();
    const QVariantMap vorgaben = ZeugnisBemEditorVorgaben(art, engine.Rahmen().sf == sfG);
    if (vorgaben.isEmpty())
        return false;
    const std::optional<QVariantMap> eingabe = (*editor)(vorgaben);
    if (!eingabe)
        return false;
    // The editor's lines make the text without a separator.
    const QString text = eingabe->value(QStringLiteral("Zeilen")).toStringList().join(QString());

    QVariantMap optionen = *wahl;
    optionen.insert(QStringLiteral("text"), text);
    // The question is asked only for an empty text, which means removal; any text counts as
    // confirmed. A "no" does not stop here but goes to the operation as `ja` = false.
    optionen.insert(QStringLiteral("ja"),
                    !text.isEmpty() ||
                        ja(engine, QStringLiteral("Durch diese Aktion werden die vorhandenen "
                                                  "Zeugnisbemerkungen entfernt! Soll das wirklich "
                                                  "durchgeführt werden?")));
    engine.ListeFuellen();
    // The wait window's caption is set only for a confirmed run, and tells removal from entry.
    if (optionen.value(QStringLiteral("ja")).toBool())
        optionen.insert(QString::fromLatin1(WartefensterOption),
                        text.isEmpty() ? QStringLiteral("Zeugnisbemerkungen entfernen")
                                       : QStringLiteral("Zeugnisbemerkungen übernehmen"));
    return engine.OperationAusfuehren(TGruppenAktionsArt::gaZeugnisBem, optionen);
}

} // namespace groups
