// The option dialogs offered to their callers: the group window's sequences ask them by class,
// kind 51 opens the check list, and "Prüfungsnoten aus Teilleistungen holen" runs with the
// chosen grade column.

#include <QApplication>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/school/eigeneschule.h"
#include "groups/dialoge/optionsdialoge.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "groups/gruppenoperationen.h"
#include "groups/ops/teilleistungsaktionen.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

// The school form that decides the content of the two dialogs it is passed to. Without a school
// object it falls back to sfGY, so those dialogs can still be built.
TSchulForm schulform()
{
    return EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
}

// Runs the dialog through ui::execModal rather than its own exec, and reduces the outcome to one
// question: accepted or not. Closing the window another way counts as a refusal, which the callers
// below turn into nullopt.
bool zeigen(QDialog &dlg)
{
    return ui::execModal(&dlg) == QDialog::Accepted;
}

// The lambda is called while static objects are being initialised, before main, so the
// registrations are in place when the first window asks. The inner lambdas run later, on request,
// which is why they may use QApplication and build widgets. The shared contract is that nullopt
// means the user backed out, while a map means go on. The bool exists to hold the initialiser's
// result.
[[maybe_unused]] const bool g_optionsDialoge = [] {
    GruppenOptionenRegistrieren(
        QStringLiteral("TFrm_NotenHolOptionen"), [](const QVariantMap &v) -> std::optional<QVariantMap> {
            // The dialog lives on the stack, so its answers must be copied into the map before the
            // lambda returns.
            TFrm_NotenHolOptionen dlg(schulform(), QApplication::activeWindow());
            if (v.contains(QStringLiteral("ErlaubteNotenarten")))
                dlg.setErlaubteNotenarten(v.value(QStringLiteral("ErlaubteNotenarten")).toString());
            // cancelled counts as kind "?"
            if (!zeigen(dlg) || dlg.DieNotenart().isNull())
                return std::nullopt;
            return QVariantMap{{QStringLiteral("DieNotenart"), QString(dlg.DieNotenart())},
                               {QStringLiteral("VorhandeneLoeschen"), dlg.VorhandeneLoeschen()}};
        });
    GruppenOptionenRegistrieren(
        QStringLiteral("TFrm_GliederungDHolOptionen"), [](const QVariantMap &) -> std::optional<QVariantMap> {
            // A negative number means no choice. Otherwise the number goes out as HolOption,
            // together with a matching text: 1 gives "Abiturdaten", every other value "Aktuelles
            // Halbjahr". A new choice in the dialog therefore needs its own text here.
            const int wahl = GliederungDHolOptionWaehlen(QApplication::activeWindow());
            if (wahl < 0)
                return std::nullopt;
            return QVariantMap{{QStringLiteral("HolOption"), wahl},
                               {QStringLiteral("Auswahl"), wahl == 1 ? QStringLiteral("Abiturdaten")
                                                                     : QStringLiteral("Aktuelles Halbjahr")}};
        });
    GruppenOptionenRegistrieren(
        QStringLiteral("TFrm_ABGeschlFaecherOptionen"),
        [](const QVariantMap &v) -> std::optional<QVariantMap> {
            // The setting steps in when the caller's map has no MindestNoteAbgeschlFach at all. An
            // entry that is present but empty is passed on as it is.
            TFrm_ABGeschlFaecherOptionen dlg(
                schulform(),
                v.value(QStringLiteral("MindestNoteAbgeschlFach"), MindestNoteEinstellung()).toString(),
                QApplication::activeWindow());
            dlg.setMessageText(v.value(QStringLiteral("Meldung")).toString());
            if (!zeigen(dlg))
                return std::nullopt;
            return QVariantMap{{QStringLiteral("Fachbem"), dlg.FachBemerkungenUebernehmen()},
                               {QStringLiteral("nur_akt_Gliederung"), dlg.NurAktuelleGliederungUebernehmen()},
                               {QStringLiteral("nur_akt_FachKlasse"), dlg.NurAktuelleFachKlasseUebernehmen()},
                               {QStringLiteral("grenzNote"), dlg.GrenzNote()}};
        });
    GruppenOptionenRegistrieren(
        QStringLiteral("TFrmBKAbschlussNotenAusTeilleistungen"),
        [](const QVariantMap &v) -> std::optional<QVariantMap> {
            const QString tabelle = v.value(QStringLiteral("Tabellenname")).toString();
            // Without a group engine the dialog gets a null connection. Table and year come from
            // the caller, and both are handed back in the result so that the function reading it
            // needs no second source.
            TFrmBKAbschlussNotenAusTeilleistungen dlg(GruppenAktion ? GruppenAktion->Verbindung() : nullptr,
                                                      tabelle, v.value(QStringLiteral("Jahrgang")).toInt(),
                                                      QApplication::activeWindow());
            // An accepted dialog without a grade column is treated like a cancelled one, because
            // there would be no column to write to.
            if (!zeigen(dlg) || dlg.Notenfeld().isEmpty())
                return std::nullopt;
            // These keys are the ones the function "BKAbschlussNotenAusTeilleistungen" below
            // reads, so renaming one means changing both places. Its further key "abschnitt" is
            // not set here, and the term of the call is used instead.
            return QVariantMap{{QStringLiteral("Tabellenname"), tabelle},
                               {QStringLiteral("Jahrgang"), v.value(QStringLiteral("Jahrgang")).toInt()},
                               {QStringLiteral("Notenfeld"), dlg.Notenfeld()},
                               {QStringLiteral("TeilleistungID"), dlg.TeilleistungID()},
                               {QStringLiteral("UeberSchreiben"), dlg.UeberSchreiben()}};
        });
    // The language sequence from grade data: the warning, then whether existing rows are replaced.
    GruppenOptionenRegistrieren(
        QStringLiteral("SprachenfolgeFragen"), [](const QVariantMap &) -> std::optional<QVariantMap> {
            // Anything but OK on the warning ends the sequence before the second question is
            // asked.
            if (ui::MessageDialog(QStringLiteral("Dieser Vorgang kann längere Zeit in Anspruch nehmen.\n"
                                                 "Außerdem müssen die Fremdsprachen im Katalog "
                                                 "\"Unterrichtsfächer\" entsprechend gekennzeichnet sein."),
                                  ui::mtWarning, ui::mbOKCancel) != ui::mrOk)
                return std::nullopt;
            // "No" is an answer here, not a way out: the map is still returned, with DelEx false.
            const bool ersetzen = ui::MessageDialog(QStringLiteral("Vorhanden Einträge überschreiben?"),
                                                    ui::mtConfirmation, ui::mbYesNo) == ui::mrYes;
            return QVariantMap{{QStringLiteral("DelEx"), ersetzen}};
        });
    GruppenOptionenRegistrieren(
        QStringLiteral("TFrm_FaecherOhneNotenOptionen"),
        [](const QVariantMap &) -> std::optional<QVariantMap> {
            TFrm_FaecherOhneNotenOptionen dlg(QApplication::activeWindow());
            // Accepting with the switch off returns a map holding false, which callers must keep
            // apart from nullopt.
            if (!zeigen(dlg))
                return std::nullopt;
            return QVariantMap{{QStringLiteral("NurZeugnisrelevant"), dlg.NurZeugnisrelevant()}};
        });
    GruppenOptionenRegistrieren(QStringLiteral("TFrm_Bemerkungsart"),
                                [](const QVariantMap &) -> std::optional<QVariantMap> {
                                    TFrm_Bemerkungsart dlg(QApplication::activeWindow());
                                    if (!zeigen(dlg))
                                        return std::nullopt;
                                    // Three independent answers from one window. The kind is
                                    // passed on unchecked, whatever BemerkungsArt() yields.
                                    return QVariantMap{{QStringLiteral("Bemerkungsart"), dlg.BemerkungsArt()},
                                                       {QStringLiteral("behalten"), dlg.InhaltErhalten()},
                                                       {QStringLiteral("zeilenumbruch"), dlg.NeueZeile()}};
                                });
    // The exam grades from a partial-grade kind; the column is checked against the table's list.
    GruppenFunktionRegistrieren(QStringLiteral("BKAbschlussNotenAusTeilleistungen"), [](TGruppenAufruf &a) {
        const QVariantMap &o = a.optionen;
        // An "abschnitt" in the options takes precedence over the term of the call. With 12 in the
        // options and 15 in the call, 12 is used; with no such key, 15.
        const qint64 sja = o.value(QStringLiteral("abschnitt"), a.schuljahresabschnittsId).toLongLong();
        const QString tabelle = o.value(QStringLiteral("Tabellenname")).toString();
        const QString feld = o.value(QStringLiteral("Notenfeld")).toString();
        const qint64 tl = o.value(QStringLiteral("TeilleistungID")).toLongLong();
        const bool ueber = o.value(QStringLiteral("UeberSchreiben")).toBool();
        // The table name is compared without regard to case, so "schuelerzp10" also takes this
        // branch. The year is needed in this branch alone; the other one is told its table
        // instead.
        if (tabelle.compare(QLatin1String("SchuelerZP10"), Qt::CaseInsensitive) == 0)
            return ZP10NotenAusTeilleistungen(a, sja, o.value(QStringLiteral("Jahrgang")).toInt(), feld, tl,
                                              ueber);
        return BKAbschlussNotenAusTeilleistungen(a, sja, tabelle, feld, tl, ueber);
    });
    return true;
}();

// Kind 51: the partial-grade kinds to give every selected student's subjects.
TESSIL_GRUPPEN_DIALOG(
    gaTeilleistungsArtenGlobalZuw, TFrmSelectFromCheckListbox,
    [](TGruppenAktion &engine) -> std::unique_ptr<QWidget> {
        // The window has no knowledge of the task: connection, query and field names are all set
        // from here. The caller receives ownership through the unique_ptr.
        auto dlg = std::make_unique<TFrmSelectFromCheckListbox>(QApplication::activeWindow());
        dlg->setWindowTitle(QStringLiteral("Teilleistungsarten auswählen"));
        dlg->Columns = 1;
        dlg->Connection = engine.Verbindung();
        dlg->setSQLText(QStringLiteral("select ID, Bezeichnung from K_Einzelleistungen order by Sortierung"));
        // Both field names must match columns of the select above: ID is what is collected,
        // Bezeichnung is what the user reads.
        dlg->IDField = QStringLiteral("ID");
        dlg->DisplayFields = QStringLiteral("Bezeichnung");
        return dlg;
    },
    [](QWidget &w, TGruppenAktion &engine) {
        // A widget of another class gives a null pointer and so an empty list. That is handled
        // like a window with nothing ticked, and no operation is started.
        auto *dlg = qobject_cast<TFrmSelectFromCheckListbox *>(&w);
        const QString ids = dlg ? dlg->SelectedIDs() : QString();
        if (!ids.isEmpty())
            engine.OperationAusfuehren(TGruppenAktionsArt::gaTeilleistungsArtenGlobalZuw,
                                       {{QStringLiteral("TeilleistungsArten"), ids}});
    });

} // namespace

} // namespace groups
