// The action table on a stand-in window: registration shows and hides actions, every action
// dispatches as its row says, and the record actions and tools keep their rules.

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <memory>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "core/db/memtable.h"
#include "core/db/tests/dbtestsupport.h"
#include "core/db/transactionhandler.h"
#include "core/util/messagedialog.h"
#include "groups/gruppenlauf.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/datenbankaktionen.h"
#include "mainwindow/einzeldateiimporte.h"
#include "mainwindow/startprozesse.h"
#include "server/schema/ddlgenerator.h"
#include "server/schooldatabase.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/ribbon.h"

namespace aktionstabelle_test {

using namespace mainwindow;

// Records what the actions ask of the window.
class StandInHost : public TAktionsHost
{
public:
    TMainFormMode Mode() const override { return mode; }
    // A refusal returns before mode or log is touched, so a refused change leaves no trace in
    // either. An accepted one logs the number of the mode, which the tests build from the same
    // enum value.
    bool setMode(TMainFormMode m) override
    {
        if (verweigert)
            return false;
        mode = m;
        log << QStringLiteral("mode:%1").arg(int(m));
        return true;
    }
    // The form shown refuses to close.
    bool ModusVerlassen(TMainFormMode) override { return !verweigert; }
    void HideRightSide() override { log << QStringLiteral("hide"); }
    void ResetStandardPage() override { log << QStringLiteral("reset"); }
    // Looks at the set of right numbers alone. The admin flag is a separate answer, so a test
    // about rights has to set both.
    bool Darf(int r) const override { return rechte.count(r) > 0; }
    bool IstAdmin() const override { return admin; }
    TSchulForm Schulform() const override { return sf; }
    // The log entry carries just the dialog's name; the arguments go to dialogArgs, so comparing
    // the log does not depend on them.
    bool DialogAufrufen(const QString &name, const QVariantMap &args) override
    {
        log << QStringLiteral("dialog:") + name;
        dialogArgs = args;
        return true;
    }
    // The entry is form, the form kind and the action name joined by colons, the same text the
    // walk builds from a table row.
    bool FormularAktion(const QString &formArt, const QString &aktion) override
    {
        log << QStringLiteral("form:%1:%2").arg(formArt, aktion);
        return true;
    }
    // Gives the preset answer to any text, whether it is a question or a plain message. Texts go
    // to meldungen and not to log, so a refused action can be recognised by an empty log together
    // with its message.
    int Nachricht(const QString &text, int, int) override
    {
        meldungen << text;
        return antwort;
    }
    int KennwortBestaetigen() override { return kennwort; }
    void KennwortAendern() override { log << QStringLiteral("kennwort"); }
    void UrlOeffnen(const QUrl &url) override { log << QStringLiteral("url:") + url.toString(); }
    // The bar after the program is written even when there are no arguments, so such a start ends
    // in a bare bar. Further arguments are joined by bars as well.
    bool ProgrammStarten(const QString &programm, const QStringList &argumente) override
    {
        log << QStringLiteral("start:") + programm + QLatin1Char('|') + argumente.join(QLatin1Char('|'));
        return true;
    }
    QString ProgrammOrdner() const override { return ordner; }
    // A name that was not inserted yields an empty string, which is how a test presents a setting
    // that is not set.
    QString Einstellung(const QString &name) const override { return einstellungen.value(name); }
    QString DatenbankName() const override { return QStringLiteral("schule1"); }
    bool KeineNeueingabe() const override { return keineNeueingabe; }
    void RibbonSeiteAktivieren(const QString &seite) override { log << QStringLiteral("seite:") + seite; }
    void GruppenprozessStarten(int klasse, const QString &satz) override
    {
        log << QStringLiteral("gruppe:%1:%2").arg(klasse).arg(satz);
    }
    TDatensatzZiel DatensatzZiel(TMainFormMode) override { return ziel; }
    int MarkierteAnzahl() const override { return markiert; }
    // The first number tells lock (1) from unlock (0), the second the marked students (1) from the
    // current one (0). sperren:1:1 therefore locks all marked students.
    void SchuelerSperren(bool sperren, bool markierte) override
    {
        log << QStringLiteral("sperren:%1:%2").arg(sperren).arg(markierte);
    }
    bool NeuaufnahmeInAuswahl() const override { return neuaufnahme; }
    void SchuelerDuplizieren(bool alsDuplikat) override { log << QStringLiteral("dup:%1").arg(alsDuplikat); }
    QVariantMap ErzieherZeile() const override { return erzieher; }
    void InZwischenablage(const QString &text) override { zwischenablage = text; }
    void ReportNachricht(int code, const QString &text) override
    {
        log << QStringLiteral("report:%1:%2").arg(code).arg(text);
    }
    void ZustandPruefen() override { log << QStringLiteral("zustand"); }
    void ReportVerwaltungSetzen(QChar art) override { log << QStringLiteral("verwaltung:") + art; }
    void AutomatischeProzesseAusfuehren() override { log << QStringLiteral("auto"); }
    void FotosSkalieren() override { log << QStringLiteral("fotos"); }
    // Only noted here. The test on a real database overrides this again to call the base class,
    // which runs the statement.
    bool AusweisnummernLoeschen() override
    {
        log << QStringLiteral("ausweis");
        return true;
    }
    void SchuelerListeNeuLaden() override { log << QStringLiteral("neuladen"); }
    void SchulpflichtSetzen() override { log << QStringLiteral("schulpflicht"); }
    void AufnahmejahrZuruecksetzen() override { log << QStringLiteral("aufnahmejahr"); }
    void FensterDrucken() override { log << QStringLiteral("drucken"); }
    // Left out: the dialogs of these tests take no arguments; the stand-in has no tools page, no
    // backstage menu, no card header, no term change and no report quick access.
    void WerkzeugMenueFuellen() override {}
    void WerkzeugeVerbergen() override {}
    void PrintButtonsZeigen() override {}
    QVariantMap DialogArgumente(const QString &) override { return {}; }
    void AbschnittGewechselt() override {}
    void SchuelerNameZeigen() override {}
    bool KarteZeigtIndividualdaten() const override { return false; }
    bool SchuelerIstBK() const override { return false; }
    bool ReportQuickAccess() const override { return false; }

    TMainFormMode mode = MODE_Schueler;
    // Makes both setMode and ModusVerlassen say no, so an action is refused whichever of the two
    // it asks first.
    bool verweigert = false;
    QStringList log;
    QStringList meldungen;
    QVariantMap dialogArgs;
    std::set<int> rechte;
    // True by default; tests about single rights switch it off so that the rights in rechte
    // decide.
    bool admin = true;
    TSchulForm sf = sfG;
    // Returned by Nachricht for each question. The default Yes lets an action run through to its
    // last step unless a test sets another answer.
    int antwort = ui::mrYes;
    // The result of the password prompt as the tests use it: 0 lets the action go on, 1 leads to
    // the message about a wrong password, and -1 stops without a message.
    int kennwort = 0;
    QString ordner;
    QHash<QString, QString> einstellungen;
    bool keineNeueingabe = false;
    TDatensatzZiel ziel;
    // Number of marked students. With 0 or 1 the lock action works on the current student, from 2
    // on it works on the marked ones.
    int markiert = 0;
    bool neuaufnahme = true;
    QVariantMap erzieher;
    QString zwischenablage;
};

// The smallest form a mode can be registered with: an empty widget. It is a member, so the pointer
// from Formular is good only as long as the form object lives.
class StandInForm : public TModusFormular
{
public:
    QWidget *Formular() override { return &w; }
    QWidget w;
};

// Registers stand-ins for whatever the running program has not registered, and removes only those.
class StandInModule
{
public:
    explicit StandInModule(QStringList *handlerLog) : m_log(handlerLog) {}
    ~StandInModule() { abmelden(); }
    // Registers what a table row needs to count as available: the form it names, the form of its
    // mode, its dialog and its handler. Whatever is registered already is left alone and not
    // remembered, so calling this for many rows that share a form registers that form once and
    // withdraws it once.
    void fuerZeile(const TAktionsZeile &z)
    {
        QStringList forms;
        if (z.formArt)
            forms << QString::fromLatin1(z.formArt);
        // An undefined mode has no form to look up, and a mode whose own row names no form kind
        // adds nothing.
        if (z.mode != MODE_UNDEFINED && ModusZeile(z.mode).formArt)
            forms << QString::fromLatin1(ModusZeile(z.mode).formArt);
        // A form action that names no form goes to the form of the current mode. The basic list
        // editor stands in for that, and the walk later reaches it through MODE_KAT_ORT.
        if (z.art == TAktionsArt::Formular && !z.formArt)
            forms << QStringLiteral("Tfrm_BasisListe_Bearbeiten");
        // A row's own form and the form of its mode may be the same kind, which puts it in the
        // list twice. The check runs again for each entry, so the second one sees the first
        // registration and is skipped.
        for (const QString &f : forms)
            if (!ModusFormularRegistriert(f)) {
                ModusFormularRegistrieren(
                    f, [](const TModusKontext &) { return std::make_unique<StandInForm>(); });
                m_forms << f;
            }
        if (z.dialog && !StartDialogRegistriert(QString::fromLatin1(z.dialog))) {
            StartDialogRegistrieren(QString::fromLatin1(z.dialog), [](const QVariantMap &) { return true; });
            m_dialogs << QString::fromLatin1(z.dialog);
        }
        if (z.handler && !AktionsHandlerRegistriert(QString::fromLatin1(z.handler))) {
            const QString h = QString::fromLatin1(z.handler);
            // The lambda takes copies of the log pointer and the handler name, so it depends
            // neither on this object nor on the row, just on the log itself.
            QStringList *log = m_log;
            AktionsHandlerRegistrieren(
                h, [log, h](QAction *a) { *log << h + QLatin1Char(':') + a->objectName(); });
            m_handlers << h;
        }
    }
    // Clearing the three lists makes a second call harmless: after an explicit abmelden the
    // destructor finds nothing left to withdraw. That matters because a registration made by
    // someone else in the meantime must not be removed.
    void abmelden()
    {
        for (const QString &f : std::as_const(m_forms))
            ModusFormularAbmelden(f);
        for (const QString &d : std::as_const(m_dialogs))
            StartDialogEntfernen(d);
        for (const QString &h : std::as_const(m_handlers))
            AktionsHandlerAbmelden(h);
        m_forms.clear();
        m_dialogs.clear();
        m_handlers.clear();
    }
    bool leer() const { return m_forms.isEmpty() && m_dialogs.isEmpty() && m_handlers.isEmpty(); }

private:
    QStringList *m_log;
    QStringList m_forms, m_dialogs, m_handlers;
};

QToolButton *knopf(TRibbon &ribbon, QAction *a)
{
    for (TRibbonPage *p : ribbon.pages())
        for (TRibbonGroup *g : p->groups())
            if (QToolButton *b = g->button(a))
                return b;
    return nullptr;
}

// Shown on its page (the ribbon shows one page at a time).
bool imRibbonSichtbar(TRibbon &ribbon, QAction *a)
{
    // isHidden tells whether the widget itself was hidden, so a button on a page that is not the
    // active one still counts as shown. The first group holding the action decides, and an action
    // without a button counts as not shown.
    for (TRibbonPage *p : ribbon.pages())
        for (TRibbonGroup *g : p->groups())
            if (QToolButton *b = g->button(a))
                return !b->isHidden() && !g->isHidden() && ribbon.isPageVisible(p);
    return false;
}

TEST(AktionsTabelle, NamesAreUniqueAndShortcutsBound)
{
    std::set<QString> namen;
    // insert reports false in second when the name is already in the set. Names must be unique
    // because Aktion finds an action by its name.
    for (const TAktionsZeile &z : AktionsTabelle())
        EXPECT_TRUE(namen.insert(QString::fromLatin1(z.name)).second) << z.name;
    QWidget fenster;
    StandInHost host;
    TAktionsTabelle t(&fenster, host);
    const std::pair<const char *, const char *> kurz[] = {{"actNotenExport", "Ctrl+N"},
                                                          {"actNotenImport", "Ctrl+I"},
                                                          {"actKurse", "Ctrl+K"},
                                                          {"actSchuelerBearbeiten", "Ctrl+B"},
                                                          {"Act_SchuelerEd_Search", "Ctrl+F"},
                                                          {"Act_GroupProcesses_Main", "Ctrl+G"}};
    for (const auto &[name, taste] : kurz) {
        QAction *a = t.Aktion(QString::fromLatin1(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(taste))) << name;
        // Qt delivers an action's shortcut only when the action has been added to a widget, so a
        // correct key sequence alone would not make the key work.
        EXPECT_TRUE(fenster.actions().contains(a)) << name;
    }
}

// The record actions have buttons on the student page and on the teachers' page, where they
// work on the teacher list: without them a teacher could not be added, saved or deleted.
TEST(AktionsTabelle, RecordActionsOnTheStudentAndTheTeacherPage)
{
    QWidget fenster;
    StandInHost host;
    TAktionsTabelle t(&fenster, host);
    TRibbon ribbon(&fenster);
    t.RibbonFuellen(&ribbon);
    // Pages are found by their caption, which has umlauts, hence fromUtf8; the action names are
    // plain ASCII and go through fromLatin1.
    for (const char *seite : {"Schüler", "Lehrkräfte"}) {
        TRibbonPage *p = ribbon.page(QString::fromUtf8(seite));
        ASSERT_NE(p, nullptr) << seite;
        TRibbonGroup *g = p->group(QStringLiteral("Datensatz"));
        // An assertion and not an expectation, since the group is dereferenced for each button
        // below.
        ASSERT_NE(g, nullptr) << seite;
        for (const char *name : {"Act_SchuelerEd_Add", "Act_SchuelerEd_Edit", "Act_SchuelerEd_Delete",
                                 "Act_SchuelerEd_APply", "Act_SchuelerEd_Cancel", "Act_SchuelerEd_Refresh"})
            EXPECT_NE(g->button(t.Aktion(QString::fromLatin1(name))), nullptr) << seite << " " << name;
    }
}

// The whole table: hidden without its module, dispatching as its row says with it.
TEST(AktionsTabelle, WalkWithAndWithoutModules)
{
    QWidget fenster;
    StandInHost host;
    QStringList handlerLog;
    TAktionsTabelle t(&fenster, host);
    TRibbon ribbon(&fenster);
    t.RibbonFuellen(&ribbon);
    fenster.resize(1600, 200);
    fenster.show();

    int fehlend = 0;
    for (const TAktionsZeile &z : AktionsTabelle()) {
        QAction *a = t.Aktion(QString::fromLatin1(z.name));
        ASSERT_TRUE(a) << z.name;
        // At this point just the registrations of the program itself are in place, so this picks
        // the rows whose form, dialog or handler this test program does not have.
        if (!AktionVerfuegbar(z)) {
            ++fehlend;
            EXPECT_FALSE(a->isVisible()) << z.name;
            EXPECT_FALSE(imRibbonSichtbar(ribbon, a)) << z.name;
            // Not even a direct trigger runs it.
            host.log.clear();
            handlerLog.clear();
            a->trigger();
            EXPECT_TRUE(host.log.isEmpty() && handlerLog.isEmpty()) << z.name;
        }
    }
    EXPECT_GT(fehlend, 0); // the later modules are not part of this test program
    // Pins the size of the catalogue group: adding or removing a catalogue row in the table means
    // changing this number too.
    EXPECT_EQ(t.AktionenDerGruppe(QStringLiteral("Kataloge")).size(), 23);
    EXPECT_EQ(t.AktionenDerGruppe(QStringLiteral("Werkzeuge")).first()->objectName(),
              QStringLiteral("Act_Extras_AutoProcess_StArt"));

    // Handlers the program registers itself run their real work; the others get stand-ins.
    QStringList echteHandler;
    for (const TAktionsZeile &z : AktionsTabelle())
        if (z.handler && AktionsHandlerRegistriert(QString::fromLatin1(z.handler)))
            echteHandler << QString::fromLatin1(z.handler);
    StandInModule module(&handlerLog);
    for (const TAktionsZeile &z : AktionsTabelle())
        module.fuerZeile(z);
    // The table was built before these registrations. Aktualisieren makes it look at them again
    // and show the actions hidden above.
    t.Aktualisieren();

    // Built-in logic: what the walk expects of each (the case tables test the details).
    const QHash<QString, QString> eigen{
        {QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_Import"),
         QStringLiteral("mode:%1").arg(MODE_IMPORT_SCHNITTSTELLE)},
        {QStringLiteral("Act_Extras_UsersManager"), QStringLiteral("mode:%1").arg(MODE_EDIT_USERS)},
        {QStringLiteral("Act_Extras_SQL_Enter"), QStringLiteral("mode:%1").arg(MODE_SQL_EXECUTE)},
        {QStringLiteral("Act_Extras_Password_Change"), QStringLiteral("kennwort")},
        {QStringLiteral("Act_Extras_AutoProcess_StArt"), QStringLiteral("auto")},
        {QStringLiteral("Act_Extras_Fotos_Scale"), QStringLiteral("fotos")},
        {QStringLiteral("Act_Extras_PassNumbers_Delete"), QStringLiteral("ausweis")},
        {QStringLiteral("Act_SchuelerEd_Refresh"), QStringLiteral("neuladen")},
        {QStringLiteral("Act_SchuelerEd_IndData"), QStringLiteral("reset")},
        {QStringLiteral("Act_SchuelerEd_Filter"), QStringLiteral("seite:tbpgAuswahl")},
        {QStringLiteral("Act_SchuelerEd_Lock"), QStringLiteral("sperren:1:0")},
        {QStringLiteral("Act_SchuelerEd_Unlock"), QStringLiteral("sperren:0:0")},
        {QStringLiteral("Act_SchuelerEd_Clone"), QStringLiteral("dup:1")},
        {QStringLiteral("Act_SchuelerEd_Notice"), QStringLiteral("dialog:TFrm_Wiedervorlage")},
        {QStringLiteral("Act_SchuelerEd_RepOrts_Main"), QStringLiteral("mode:%1").arg(MODE_REPORT)},
        {QStringLiteral("Act_SchuelerEd_RepOrts_Submenu_2"),
         QStringLiteral("report:20:20$Schulbescheinigung")},
        {QStringLiteral("Act_SchuelerEd_RepOrts_Submenu_3"), QStringLiteral("report:19:19$Stammblatt")},
        {QStringLiteral("Act_SchuelerEd_RepOrts_Submenu_4"), QStringLiteral("mode:%1").arg(MODE_REPORT_EXT)},
        {QStringLiteral("Act_GroupProcesses_Main"), QStringLiteral("seite:tbpgGruppenprozesse")},
        {QStringLiteral("Act_GroupProcesses_Allgemein"), QStringLiteral("gruppe:1:tsAllgemein")},
        {QStringLiteral("Act_GroupProcesses_Faecher"), QStringLiteral("gruppe:2:tsFaecher")},
        {QStringLiteral("Act_GroupProcesses_LernAbschnitte"), QStringLiteral("gruppe:5:tsVersetzung")},
        {QStringLiteral("Act_Print_GrundschulZeugnisseErzeugen"),
         QStringLiteral("dialog:TFrm_ZeugnisZuordnung")},
        {QStringLiteral("Act_Katalog_Faecher_Eigenschaften"), QStringLiteral("dialog:TFrm_FaecherListe")},
        {QStringLiteral("Act_Lehrer_ShowAll"),
         QStringLiteral("form:TFrm_LehrerBearbeiten:Act_Lehrer_ShowAll")},
        {QStringLiteral("Act_RepOrts_ShowAsList"),
         QStringLiteral("form:TFrm_ReportExplorer:Act_RepOrts_ShowAsList")},
        {QStringLiteral("Act_DatenAust_ExportInTextExcel_Vorlage_ImpExp"),
         QStringLiteral("dialog:TFrm_TextExportVorlagen")}};

    for (const TAktionsZeile &z : AktionsTabelle()) {
        const QString name = QString::fromLatin1(z.name);
        QAction *a = t.Aktion(name);
        ASSERT_TRUE(AktionVerfuegbar(z)) << z.name;
        // These two stay hidden even with all modules there. The transaction log entry appears
        // only once logging has been switched on, which a later test goes through.
        const bool festVerborgen = name == QLatin1String("Act_SchuelerEd_RepOrts_Submenu_1") ||
                                   name == QLatin1String("Act_Extras_TransactionsLog_Show");
        EXPECT_EQ(a->isVisible(), !festVerborgen) << z.name;
        // A row without a ribbon page has no button to look for, so just its visibility is tested.
        if (z.seite) {
            EXPECT_EQ(imRibbonSichtbar(ribbon, a), !festVerborgen) << z.name;
        }
    }
    for (TRibbonPage *p : ribbon.pages())
        EXPECT_TRUE(ribbon.isPageVisible(p)) << p->caption().toStdString();
    // Real handlers that open a window of their own get it cancelled.
    const ui::ModalAnswerer vorher = ui::setModalAnswerer([](const ui::ModalRequest &r) -> QVariant {
        if (r.kind == ui::ModalRequest::Dialog)
            return int(QDialog::Rejected);
        return QVariant();
    });
    // The answerer is global, so the previous one is put back even when an assertion leaves the
    // test early.
    const auto zurueck = qScopeGuard([&] { ui::setModalAnswerer(vorher); });
    for (const TAktionsZeile &z : AktionsTabelle()) {
        const QString name = QString::fromLatin1(z.name);
        QAction *a = t.Aktion(name);
        host.log.clear();
        handlerLog.clear();
        // The action before may have changed the mode, and a form action without a named form
        // depends on it: in MODE_Schueler it is expected to do nothing.
        host.mode = MODE_Schueler;
        a->trigger();
        switch (z.art) {
        case TAktionsArt::Modus: {
            // The whole log is compared, so the order counts as well: standard page reset, right
            // side hidden, then the mode. A row with both flags gives reset, hide and mode, a row
            // with neither gives the mode entry alone.
            QStringList erwartet;
            if (z.resetStandardPage)
                erwartet << QStringLiteral("reset");
            if (z.hideRightSide)
                erwartet << QStringLiteral("hide");
            erwartet << QStringLiteral("mode:%1").arg(int(z.mode));
            EXPECT_EQ(host.log, erwartet) << z.name;
            break;
        }
        case TAktionsArt::Dialog: {
            // A dialog row leaves the current mode and hides the right side before its dialog
            // opens, and vorlauf says which of the two comes first. ModusZuerst gives mode, hide,
            // dialog; otherwise it is hide, mode, dialog. The comparison covers the whole list, so
            // swapping the first two fails.
            const QStringList vorlauf =
                z.vorlauf == TDialogVorlauf::ModusZuerst
                    ? QStringList{QStringLiteral("mode:%1").arg(MODE_UNDEFINED), QStringLiteral("hide")}
                    : QStringList{QStringLiteral("hide"), QStringLiteral("mode:%1").arg(MODE_UNDEFINED)};
            EXPECT_EQ(host.log,
                      vorlauf + QStringList{QStringLiteral("dialog:") + QString::fromLatin1(z.dialog)})
                << z.name;
            break;
        }
        case TAktionsArt::Formular: {
            // The named form, or the current mode's (no form in MODE_Schueler: nothing).
            QStringList erwartet =
                z.formArt
                    ? QStringList{QStringLiteral("form:%1:%2").arg(QString::fromLatin1(z.formArt), name)}
                    : QStringList{};
            // The visible-only switch goes to all four editor kinds.
            if (name == QLatin1String("Act_Katalog_NurSichtbar")) {
                // The four calls are expected in this order, after the call to the row's own form
                // if it names one.
                for (const char *f : {"Tfrm_BasisListe_Bearbeiten", "TFrm_KlassenBearbeiten",
                                      "TFrm_JahrgaengeBearbeiten", "TFrm_FaecherBearbeiten"})
                    erwartet << QStringLiteral("form:%1:%2").arg(QString::fromLatin1(f), name);
            }
            EXPECT_EQ(host.log, erwartet) << z.name;
            break;
        }
        case TAktionsArt::Eigen:
            if (z.handler && echteHandler.contains(QString::fromLatin1(z.handler))) {
                EXPECT_TRUE(handlerLog.isEmpty()) << z.name;
            } else if (z.handler) {
                EXPECT_EQ(handlerLog, QStringList{QString::fromLatin1(z.handler) + QLatin1Char(':') + name})
                    << z.name;
            } else if (eigen.contains(name)) {
                // Asks whether the entry is there, not whether it is the only one, because
                // built-in actions may log more. Act_SchuelerEd_Clone, for example, logs reset
                // before dup:1.
                EXPECT_TRUE(host.log.contains(eigen.value(name)))
                    << z.name << " " << host.log.join(',').toStdString();
            }
            break;
        }
    }

    // A catalogue tool forwarded to the current mode's form.
    host.log.clear();
    // In MODE_Schueler the same action logged nothing, since that mode has no form. MODE_KAT_ORT
    // has the basic list editor, so the call now arrives there under that form kind.
    host.mode = MODE_KAT_ORT;
    t.Aktion(QStringLiteral("Act_Katalog_Reorganise"))->trigger();
    EXPECT_EQ(host.log,
              QStringList{QStringLiteral("form:Tfrm_BasisListe_Bearbeiten:Act_Katalog_Reorganise")});

    // The modules go: the actions hide again, the ribbon pages without any shown action too.
    EXPECT_FALSE(module.leer());
    // Called by hand to see the table after the modules are gone; the destructor of module then
    // has nothing more to do.
    module.abmelden();
    t.Aktualisieren();
    for (const TAktionsZeile &z : AktionsTabelle()) {
        if (!AktionVerfuegbar(z)) {
            EXPECT_FALSE(t.Aktion(QString::fromLatin1(z.name))->isVisible()) << z.name;
        }
    }
}

// The table over a stand-in host with every row's form, dialog and handler registered.
struct JedeAktionBereit
{
    // Runs after all members are built, so the table already exists when the registrations come
    // in. Tests therefore call Aktualisieren before they trigger anything.
    JedeAktionBereit()
    {
        for (const TAktionsZeile &z : AktionsTabelle())
            module.fuerZeile(z);
    }
    QWidget fenster;
    StandInHost host;
    QStringList handlerLog;
    TAktionsTabelle t{&fenster, host};
    StandInModule module{&handlerLog};
};

TEST(AktionsTabelle, RightsAreTestedAgainInTheHandlers)
{
    JedeAktionBereit bereit;
    StandInHost &host = bereit.host;
    QStringList &handlerLog = bereit.handlerLog;
    TAktionsTabelle &t = bereit.t;
    // The database handlers need a signed-in session: here they only record that they ran.
    // So do the single-file imports, which would ask for a file.
    const QStringList dbHandler = {QStringLiteral("Act_DB_Backup"),
                                   QStringLiteral("Act_DB_RestoreFromSQLite"),
                                   QStringLiteral("Act_DB_Delete"),
                                   QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import"),
                                   QStringLiteral("Act_DatenAust_ZP10Import")};
    // fuerZeile leaves handlers alone that the program has registered, so these have to be
    // replaced explicitly.
    for (const QString &h : dbHandler)
        AktionsHandlerRegistrieren(h, [&handlerLog, h](QAction *) { handlerLog << h; });
    // Puts the real handlers back at the end. It is declared after bereit and so runs before it,
    // while the log that the replaced handlers refer to still exists.
    struct Wiederherstellen
    {
        ~Wiederherstellen()
        {
            DatenbankAktionenRegistrieren();
            EinzeldateiImporteRegistrieren();
        }
    } wiederherstellen;
    t.Aktualisieren();
    // With the admin flag off, the rights of each case decide on their own.
    host.admin = false;
    // One row says whether the action may run when the user holds exactly these rights and no
    // others.
    struct Case
    {
        const char *aktion;
        std::set<int> rechte;
        bool laeuft;
    };
    // Where two rights are needed, each is also tried alone. Act_SchuelerEd_Lock is refused with
    // 11 and with 12 and runs with both, while unlocking with 12 alone is refused. Free SQL is
    // refused whatever rights are held, because it asks for the admin flag.
    const Case cases[] = {
        {"Act_Extras_SQL_Enter", {1, 62, 143}, false}, // administrators only
        {"Act_Extras_UsersManager", {62}, false},
        {"Act_Extras_PassNumbers_Delete", {12}, false},
        {"Act_Extras_Fotos_Scale", {11}, false},
        {"Act_Extras_Fotos_Scale", {12}, true},
        {"Act_SchuelerEd_Clone", {11}, false},
        {"Act_SchuelerEd_Clone", {12}, true},
        {"Act_SchuelerEd_Lock", {11}, false},
        {"Act_SchuelerEd_Lock", {12}, false},
        {"Act_SchuelerEd_Unlock", {12}, false},
        {"Act_SchuelerEd_Lock", {11, 12}, true},
        {"Act_DB_Backup", {142}, false},
        {"Act_DB_Backup", {143}, true},
        {"Act_DB_RestoreFromSQLite", {143}, false},
        {"Act_DB_Delete", {142, 143}, false},
        {"Act_Datenaust_BANExport", {41}, false},
        {"Act_Datenaust_BANExport", {42}, true},
        {"Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import", {42}, false},
        {"Act_DatenAust_SchnittsTelleZadoraDado_AufnBest_Import", {41}, true},
        {"Act_DatenAust_ZP10Import", {42}, false},
        {"Act_DatenAust_UVDImport", {41}, true},
        {"Act_DatenAust_InpOrtFromText_ExternProgrammStArt", {42}, false},
    };
    for (const Case &c : cases) {
        host.rechte = c.rechte;
        host.log.clear();
        host.meldungen.clear();
        handlerLog.clear();
        t.Aktion(QString::fromLatin1(c.aktion))->trigger();
        // Any trace in either log counts as having run. With right 142 Act_DB_Backup leaves both
        // logs empty and adds the message about lacking permission; with 143 its handler logs and
        // that message stays away. Each case must show exactly one of the two.
        const bool lief = !host.log.isEmpty() || !handlerLog.isEmpty();
        EXPECT_EQ(lief, c.laeuft) << c.aktion;
        EXPECT_EQ(host.meldungen.contains(KeineBerechtigung()), !c.laeuft) << c.aktion;
    }
}

// While a group run walks its students the window takes input, but no action starts: modes,
// dialogs and handlers alike answer that a run goes on, and run again once it ended.
TEST(AktionsTabelle, NothingStartsWhileAGroupRunGoesOn)
{
    JedeAktionBereit bereit;
    StandInHost &host = bereit.host;
    QStringList &handlerLog = bereit.handlerLog;
    TAktionsTabelle &t = bereit.t;
    // The real backup would need a signed-in session, so a handler that just notes its call takes
    // its place.
    AktionsHandlerRegistrieren(QStringLiteral("Act_DB_Backup"),
                               [&handlerLog](QAction *) { handlerLog << QStringLiteral("Act_DB_Backup"); });
    // Declared after bereit, so the real database handlers are back before the log captured by the
    // replacement is destroyed.
    const auto wiederherstellen = qScopeGuard([] { DatenbankAktionenRegistrieren(); });
    t.Aktualisieren();
    host.admin = true;
    // Never opened: the group run needs a connection to be constructed, but this test does no
    // database work with it.
    db::Connection verbindung;
    for (const char *aktion :
         {"Act_DB_Backup", "Act_Extras_Fotos_Scale", "Act_SchuelerEd_Clone", "Act_Datenaust_BANExport"}) {
        SCOPED_TRACE(aktion);
        // The refused pass comes first, so the second one also shows that the end of the run lifts
        // the block again.
        for (const bool lauf : {true, false}) {
            host.log.clear();
            host.meldungen.clear();
            handlerLog.clear();
            {
                // The run is not handed to the table or the host; that it exists is enough for the
                // actions to be refused. The optional holds it just for this block, and when lauf
                // is false it stays empty. The run has ended by the time the logs are compared.
                std::optional<groups::TGruppenLauf> laufend;
                if (lauf)
                    laufend.emplace(verbindung);
                t.Aktion(QString::fromLatin1(aktion))->trigger();
            }
            // With a run going on both logs must be empty, without one at least one of them must
            // have an entry.
            EXPECT_EQ(host.log.isEmpty() && handlerLog.isEmpty(), lauf);
            EXPECT_EQ(host.meldungen.contains(GruppenprozessLaeuft()), lauf);
        }
    }
}

// A form that refuses to close: an action that changes the mode leaves the window alone (no
// pane hidden, no dialog, no page), one that works in the mode shown still runs.
TEST(AktionsTabelle, ARefusedModeChangeLeavesTheWindowAsItIs)
{
    JedeAktionBereit bereit;
    StandInHost &host = bereit.host;
    TAktionsTabelle &t = bereit.t;
    t.Aktualisieren();
    host.admin = true;
    // Starts in a catalogue mode, so that each action in the list has to leave it before it can do
    // its work.
    host.mode = MODE_KAT_ORT;
    for (const char *aktion : {"Act_Schulverwaltung_SchuleView", "Act_Schulverwaltung_Kurse", "Act_SchuelerEd_Filter",
                               "Act_Extras_Password_Change", "Act_SchuelerEd_IndData"}) {
        SCOPED_TRACE(aktion);
        QAction *a = t.Aktion(QString::fromLatin1(aktion));
        ASSERT_TRUE(a);
        // The accepted pass proves that the empty log of the refused one comes from the refusal
        // and not from an action that does nothing anyway.
        for (const bool verweigert : {true, false}) {
            host.verweigert = verweigert;
            // Set again in each pass, because an accepted action has moved the host to another
            // mode.
            host.mode = MODE_KAT_ORT;
            host.log.clear();
            host.meldungen.clear();
            a->trigger();
            // An action that hid a pane or opened a dialog before asking whether the form may
            // close would leave an entry here and fail.
            EXPECT_EQ(host.log.isEmpty(), verweigert) << host.log.join(u',').toStdString();
            EXPECT_EQ(host.mode == MODE_KAT_ORT, verweigert);
        }
    }
}

// --- record actions

class RecordActions : public testing::Test
{
protected:
    // Gives each test a table with the two rows Abel and Berg and a target that points to it. The
    // table is a member of the fixture, so the pointer in host.ziel stays good for the whole test.
    void SetUp() override
    {
        tabelle.addField(QStringLiteral("ID"), db::FieldType::Integer);
        tabelle.addField(QStringLiteral("Name"), db::FieldType::String, 40);
        ASSERT_TRUE(tabelle.loadRows({{1, QStringLiteral("Abel")}, {2, QStringLiteral("Berg")}}));
        host.ziel.dataset = &tabelle;
        // Stands for the form's say in a record action: it notes the button and returns
        // navigatorErlaubt. When it returns false the data set must not be touched.
        host.ziel.navigator = [this](TNavKnopf k) {
            navigator << int(k);
            return navigatorErlaubt;
        };
    }
    db::MemTable tabelle;
    StandInHost host;
    QList<int> navigator;
    bool navigatorErlaubt = true;
};

TEST_F(RecordActions, DispatcherPerModeAndState)
{
    // antwort matters only where a question is asked, which is for deleting; the other cases leave
    // it at 0. zustand is the state right after the action, zeilen the number of rows after a
    // cancel.
    struct Case
    {
        TMainFormMode mode;
        TNavKnopf knopf;
        bool vorherBearbeiten; // the data set is in edit state before
        bool navigatorErlaubt;
        int antwort;
        db::DatasetState zustand;
        int zeilen;
    };
    using S = db::DatasetState;
    // Inserting shows the three ways. In MODE_KLASSE_EDIT the data set goes into insert state,
    // with a refusing navigator it stays in browse state, and in MODE_FACHKLASSEN it stays there
    // too although the navigator agrees. Deleting removes a row only after OK: two rows become
    // one, while Cancel keeps both.
    const Case cases[] = {
        {MODE_FACHKLASSEN, TNavKnopf::Einfuegen, false, true, 0, S::Browse, 2},  // the form inserts itself
        {MODE_KLASSE_EDIT, TNavKnopf::Einfuegen, false, true, 0, S::Insert, 2},  // rows counted after cancel
        {MODE_KLASSE_EDIT, TNavKnopf::Einfuegen, false, false, 0, S::Browse, 2}, // navigator stopped it
        {MODE_Schueler, TNavKnopf::Uebernehmen, false, true, 0, S::Browse, 2},   // browsing: nothing posted
        {MODE_Schueler, TNavKnopf::Uebernehmen, true, true, 0, S::Browse, 2},
        {MODE_Schueler, TNavKnopf::Bearbeiten, false, true, 0, S::Edit, 2},
        {MODE_Schueler, TNavKnopf::Abbrechen, true, true, 0, S::Browse, 2},
        {MODE_Schueler, TNavKnopf::Loeschen, false, true, ui::mrCancel, S::Browse, 2},
        {MODE_Schueler, TNavKnopf::Loeschen, false, true, ui::mrOk, S::Browse, 1},
    };
    for (const Case &c : cases) {
        // Filled again for each case, since a case may have deleted a row or changed a name.
        tabelle.emptyTable();
        ASSERT_TRUE(tabelle.loadRows({{1, QStringLiteral("Abel")}, {2, QStringLiteral("Berg")}}));
        tabelle.first();
        if (c.vorherBearbeiten) {
            ASSERT_TRUE(tabelle.edit());
            tabelle.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Neu"));
        }
        navigatorErlaubt = c.navigatorErlaubt;
        host.antwort = c.antwort;
        navigator.clear();
        host.meldungen.clear();
        DatensatzAktion(c.mode, c.knopf, host.ziel, host);
        // The navigator is asked exactly once in each case, also where it then stops the action or
        // where nothing is posted.
        EXPECT_EQ(navigator, QList<int>{int(c.knopf)}) << int(c.mode) << "/" << int(c.knopf);
        // The state is read before the cancel below, which would end an insert or edit and hide
        // the difference.
        EXPECT_EQ(tabelle.state(), c.zustand) << int(c.mode) << "/" << int(c.knopf);
        // Drops the pending record, so that recordCount covers stored rows. The insert case
        // therefore still expects 2.
        tabelle.cancel();
        EXPECT_EQ(tabelle.recordCount(), c.zeilen) << int(c.mode) << "/" << int(c.knopf);
        EXPECT_EQ(host.meldungen.contains(QStringLiteral("Datensatz löschen?")),
                  c.knopf == TNavKnopf::Loeschen);
    }
    // Posted while editing: the value stays.
    tabelle.first();
    // The last case deleted Abel, the first row, so this edits Berg. navigatorErlaubt is still
    // true from that case, and the action may post.
    tabelle.edit();
    tabelle.fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Cramer"));
    DatensatzAktion(MODE_Schueler, TNavKnopf::Uebernehmen, host.ziel, host);
    EXPECT_EQ(tabelle.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Cramer"));
}

TEST(RecordRules, GuardianAddressLines)
{
    // Builds a guardian row from pairs of field name and value. Fields that are left out are
    // absent from the map, as opposed to present and empty.
    const auto zeile = [](std::initializer_list<std::pair<const char *, const char *>> felder) {
        QVariantMap m;
        for (const auto &[k, v] : felder)
            m.insert(QString::fromLatin1(k), QString::fromUtf8(v));
        return m;
    };
    // Two guardians with the same surname share one line, as in Anna und Paul Meier, and different
    // surnames give a line each. The additional address line appears only when it is filled.
    // Street with number and postcode with town are joined by a space even when parts are empty,
    // so a row with nothing but a postcode gives a line with one space and then 12345 followed by
    // a space.
    const std::pair<QVariantMap, QString> cases[] = {
        {zeile({{"Vorname1", "Anna"},
                {"Name1", "Meier"},
                {"Vorname2", "Paul"},
                {"Name2", "Meier"},
                {"ErzStrassenname", "Lindenweg"},
                {"ErzhausNr", "3"},
                {"ErzPLZ", "12345"},
                {"OrtsName", "Kelvstadt"}}),
         QStringLiteral("Anna und Paul Meier\nLindenweg 3\n12345 Kelvstadt\n")},
        {zeile({{"Titel1", "Dr."},
                {"Vorname1", "Anna"},
                {"Name1", "Meier"},
                {"Vorname2", "Paul"},
                {"Name2", "Meier"},
                {"ErzStrassenname", "Lindenweg"},
                {"ErzhausNr", "3"},
                {"ErzPLZ", "12345"},
                {"OrtsName", "Kelvstadt"}}),
         QStringLiteral("Dr. Anna und Paul Meier\nLindenweg 3\n12345 Kelvstadt\n")},
        {zeile({{"Vorname1", "Anna"},
                {"Name1", "Meier"},
                {"Titel2", "Prof."},
                {"Vorname2", "Paul"},
                {"Name2", "Schulz"},
                {"ErzAdrZusatz", "c/o Weber"},
                {"ErzStrassenname", "Am Markt"},
                {"ErzhausNr", "1a"},
                {"ErzPLZ", "54321"},
                {"OrtsName", "Südhausen"}}),
         QStringLiteral("Anna Meier\nProf. Paul Schulz\nc/o Weber\nAm Markt 1a\n54321 Südhausen\n")},
        {zeile({{"Titel2", "Dr."}, {"Name2", "Schulz"}}),
         QStringLiteral(" Schulz\n \n \n")}, // title without first name stays out
        {zeile({{"Vorname2", "Paul"}, {"Name2", "Schulz"}}), QStringLiteral("Paul Schulz\n \n \n")},
        {zeile({{"ErzPLZ", "12345"}}), QStringLiteral(" \n12345 \n")},
    };
    for (const auto &[eingabe, erwartet] : cases)
        EXPECT_EQ(ErzieherAdresseText(eingabe), erwartet) << erwartet.toStdString();

    // Through the action: the clipboard text; no guardian row: nothing.
    QWidget fenster;
    StandInHost host;
    TAktionsTabelle t(&fenster, host);
    host.erzieher = cases[0].first;
    t.Aktion(QStringLiteral("Act_Erzieherdaten_InZwischenablage"))->trigger();
    EXPECT_EQ(host.zwischenablage, cases[0].second);
    // An empty map stands for no guardian row. The text placed in the clipboard beforehand must
    // survive, which would not be the case if an empty address were copied.
    host.erzieher.clear();
    host.zwischenablage = QStringLiteral("alt");
    t.Aktion(QStringLiteral("Act_Erzieherdaten_InZwischenablage"))->trigger();
    EXPECT_EQ(host.zwischenablage, QStringLiteral("alt"));
}

TEST(RecordRules, LockAndUnlockQuestions)
{
    QWidget fenster;
    StandInHost host;
    QStringList handlerLog;
    StandInModule module(&handlerLog);
    TAktionsTabelle t(&fenster, host);
    // frage is the question expected, empty when none may be asked. Both lists are compared in
    // full, so an additional message fails as well.
    struct Case
    {
        const char *aktion;
        int markiert;
        int antwort;
        QString frage;
        QString ergebnis; // empty: nothing done
    };
    // Marking counts from two students on: with 0 or 1 marked, the singular question is asked and
    // the current student is locked, with 3 it is the plural question and sperren:1:1. Unlocking
    // asks nothing, so it goes ahead although the preset answer is No.
    const Case cases[] = {
        {"Act_SchuelerEd_Lock", 1, ui::mrYes, QStringLiteral("Schüler sperren?"),
         QStringLiteral("sperren:1:0")},
        {"Act_SchuelerEd_Lock", 0, ui::mrYes, QStringLiteral("Schüler sperren?"),
         QStringLiteral("sperren:1:0")},
        {"Act_SchuelerEd_Lock", 3, ui::mrYes, QStringLiteral("Ausgewählte Schüler sperren?"),
         QStringLiteral("sperren:1:1")},
        {"Act_SchuelerEd_Lock", 3, ui::mrNo, QStringLiteral("Ausgewählte Schüler sperren?"), QString()},
        {"Act_SchuelerEd_Unlock", 1, ui::mrNo, QString(), QStringLiteral("sperren:0:0")},
        {"Act_SchuelerEd_Unlock", 2, ui::mrNo, QString(), QStringLiteral("sperren:0:1")},
    };
    for (const Case &c : cases) {
        host.markiert = c.markiert;
        host.antwort = c.antwort;
        host.log.clear();
        host.meldungen.clear();
        t.Aktion(QString::fromLatin1(c.aktion))->trigger();
        EXPECT_EQ(host.meldungen, c.frage.isEmpty() ? QStringList{} : QStringList{c.frage}) << c.aktion;
        EXPECT_EQ(host.log, c.ergebnis.isEmpty() ? QStringList{} : QStringList{c.ergebnis}) << c.aktion;
    }
}

TEST(RecordRules, DuplicateAsksAndNeedsNewAdmissions)
{
    QWidget fenster;
    StandInHost host;
    TAktionsTabelle t(&fenster, host);
    struct Case
    {
        bool neuaufnahme;
        int antwort;
        QStringList log;
    };
    // When the selection does not allow new admissions, the action stops with a message before it
    // touches the window. Otherwise the standard page is reset first, even if the user then
    // cancels. Yes and No both duplicate; they differ in the flag handed on, dup:1 for Yes and
    // dup:0 for No.
    const Case cases[] = {
        {false, ui::mrYes, {}},
        {true, ui::mrCancel, {QStringLiteral("reset")}},
        {true, ui::mrYes, {QStringLiteral("reset"), QStringLiteral("dup:1")}},
        {true, ui::mrNo, {QStringLiteral("reset"), QStringLiteral("dup:0")}},
    };
    for (const Case &c : cases) {
        host.neuaufnahme = c.neuaufnahme;
        host.antwort = c.antwort;
        host.log.clear();
        host.meldungen.clear();
        t.Aktion(QStringLiteral("Act_SchuelerEd_Clone"))->trigger();
        EXPECT_EQ(host.log, c.log);
        // Exactly one text in each case, either the refusal or the question, never both. It is
        // asserted because first() below needs an entry.
        ASSERT_EQ(host.meldungen.size(), 1);
        EXPECT_EQ(host.meldungen.first().startsWith(QStringLiteral("Ein Schüler kann nur dupliziert werden")),
                  !c.neuaufnahme);
    }
}

TEST(RecordRules, ReportsTwiceTogglesAndGradeLock)
{
    QWidget fenster;
    StandInHost host;
    QStringList handlerLog;
    StandInModule module(&handlerLog);
    // A row with nothing but its mode set is enough for fuerZeile to register the form of the
    // report mode. This happens before the table is built, so no Aktualisieren is needed here.
    TAktionsZeile z;
    z.mode = MODE_REPORT;
    module.fuerZeile(z);
    TAktionsTabelle t(&fenster, host);
    host.admin = false;
    // Right 31 without the admin flag opens the report mode itself.
    host.rechte = {31};
    QAction *reports = t.Aktion(QStringLiteral("Act_SchuelerEd_RepOrts_Main"));
    ASSERT_TRUE(reports->isVisible());
    reports->trigger();
    EXPECT_EQ(host.mode, MODE_REPORT);
    // Triggered again while its mode is shown, the action leads back to the student list, so the
    // same button opens and closes the reports.
    reports->trigger();
    EXPECT_EQ(host.mode, MODE_Schueler);
    // Only right 32: the standard forms, with the administration kind "S".
    host.rechte = {32};
    host.log.clear();
    reports->trigger();
    EXPECT_EQ(host.log, (QStringList{QStringLiteral("zustand"), QStringLiteral("verwaltung:S"),
                                     QStringLiteral("seite:tbpgReports"),
                                     QStringLiteral("mode:%1").arg(MODE_REPORT_EXT)}));
    // Neither right: nothing.
    host.rechte = {};
    // The trigger before left the extended report mode, and the action behaves differently when a
    // report mode is already shown.
    host.mode = MODE_Schueler;
    host.log.clear();
    reports->trigger();
    EXPECT_TRUE(host.log.isEmpty());

    struct Case
    {
        bool option;
        const char *wert;
        bool gesperrt;
    };
    // With the option on, the grades are locked for a minus and for an empty value alike. With it
    // off, only a plus locks them.
    const Case cases[] = {
        {false, "+", true}, {false, "-", false}, {false, "", false}, {true, "-", true}, {true, "", true}};
    for (const Case &c : cases)
        EXPECT_EQ(SchuelerNotenGesperrt(c.option, QString::fromLatin1(c.wert)), c.gesperrt) << c.wert;
    // Act_Locked does nothing.
    host.log.clear();
    t.Aktion(QStringLiteral("Act_Locked"))->trigger();
    EXPECT_TRUE(host.log.isEmpty() && host.meldungen.isEmpty());
}

// --- own logic of the administration page

TEST(EigeneLogik, UserAdministrationAndFreeSqlAfterPasswordConfirmation)
{
    // Both actions follow the same steps and differ in the mode they lead to, so one table of
    // cases serves for both, with a new window and host each time.
    for (const auto &[aktion, mode] : {std::pair{"Act_Extras_UsersManager", MODE_EDIT_USERS},
                                       std::pair{"Act_Extras_SQL_Enter", MODE_SQL_EXECUTE}}) {
        QWidget fenster;
        StandInHost host;
        QStringList handlerLog;
        StandInModule module(&handlerLog);
        // Registers just what this one row needs, before the table is built, so the action is
        // available from the start.
        module.fuerZeile(*AktionsZeile(QString::fromLatin1(aktion)));
        TAktionsTabelle t(&fenster, host);
        // The right side is hidden before the password is asked for, which is why hide is in the
        // log even when the prompt is cancelled or the password is wrong. Only the answer 0 adds
        // the mode change, and only 1 brings a message.
        const std::tuple<int, QStringList, QStringList> cases[] = {
            {-1, {QStringLiteral("hide")}, {}},
            {1, {QStringLiteral("hide")}, {QStringLiteral("Falsches Kennwort")}},
            {0, {QStringLiteral("hide"), QStringLiteral("mode:%1").arg(mode)}, {}},
        };
        for (const auto &[antwort, log, meldungen] : cases) {
            host.kennwort = antwort;
            host.log.clear();
            host.meldungen.clear();
            t.Aktion(QString::fromLatin1(aktion))->trigger();
            EXPECT_EQ(host.log, log) << aktion << " " << antwort;
            EXPECT_EQ(host.meldungen, meldungen) << aktion << " " << antwort;
        }
    }
}

TEST(EigeneLogik, OutsideProgramsStartFromTheProgramFolderWithArguments)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("OnlineSupport")));
    // Creates an empty file, enough for a lookup that goes by the file's presence. The assertion
    // inside leaves just the lambda and not the test.
    const auto anlegen = [&dir](const QString &rel) {
        QFile f(dir.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    QWidget fenster;
    StandInHost host;
    // Starting the import program needs right 41, as the table of rights above shows; the admin
    // flag is off so that this right is what counts.
    host.rechte = {41};
    host.admin = false;
    host.ordner = dir.path();
    TAktionsTabelle t(&fenster, host);
    QAction *extern_ = t.Aktion(QStringLiteral("Act_DatenAust_InpOrtFromText_ExternProgrammStArt"));
    QAction *support = t.Aktion(QStringLiteral("Act_Help_TeamViewer"));
    extern_->trigger();
    support->trigger();
    EXPECT_TRUE(host.log.isEmpty()); // neither program there
    // The spelling on disk differs in case from the one looked up further down, and the start
    // entry is expected to carry the spelling found on disk.
    anlegen(QStringLiteral("externimport.EXE"));
    anlegen(QStringLiteral("OnlineSupport/teamviewerqs.exe"));
    // The started path is expected in canonical form. A temporary folder may be reached through a
    // symbolic link, and comparing with dir.path() would then fail.
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    extern_->trigger();
    support->trigger();
    // The import program receives the name of the current database as an argument, schule1 from
    // the host. The support program gets none, so its entry ends with the bar.
    EXPECT_EQ(
        host.log,
        (QStringList{QStringLiteral("start:") + root + QStringLiteral("/externimport.EXE|-DB:schule1"),
                     QStringLiteral("start:") + root + QStringLiteral("/OnlineSupport/teamviewerqs.exe|")}));

    // Upper and lower case do not matter, but a path with a parent step is refused even where it
    // would lead back to an existing file, as with the one through OnlineSupport. A folder and an
    // empty name give an empty result too, since only a file can be started.
    const std::pair<const char *, bool> pfade[] = {{"externimport.exe", true},
                                                   {"../externimport.exe", false},
                                                   {"OnlineSupport/../externimport.exe", false},
                                                   {"ONLINESUPPORT/TEAMVIEWERQS.EXE", true},
                                                   {"OnlineSupport", false},
                                                   {"", false}};
    for (const auto &[rel, gefunden] : pfade)
        EXPECT_EQ(!ProgrammImOrdner(dir.path(), QString::fromLatin1(rel)).isEmpty(), gefunden) << rel;
}

TEST(EigeneLogik, HelpAddressesColourLegendAndTransactionLog)
{
    // Accepted is an https address with a host, also with blanks around it. Other schemes, an
    // https without a host and an empty text give an invalid address.
    const std::pair<const char *, bool> adressen[] = {{"https://hilfe.tessil-kelv.de/doku", true},
                                                      {" https://hilfe.tessil-kelv.de ", true},
                                                      {"http://hilfe.tessil-kelv.de", false},
                                                      {"file:///etc/passwd", false},
                                                      {"javascript:alert(1)", false},
                                                      {"https://", false},
                                                      {"", false}};
    for (const auto &[text, gueltig] : adressen)
        EXPECT_EQ(HilfeAdresse(QString::fromLatin1(text)).isValid(), gueltig) << text;

    QWidget fenster;
    StandInHost host;
    TAktionsTabelle t(&fenster, host);
    host.einstellungen.insert(QStringLiteral("OnlineDokumentationURL"),
                              QStringLiteral("https://hilfe.tessil-kelv.de"));
    t.Aktion(QStringLiteral("Act_Help_OnlineDocumentation"))->trigger();
    EXPECT_EQ(host.log, QStringList{QStringLiteral("url:https://hilfe.tessil-kelv.de")});
    host.log.clear();
    t.Aktion(QStringLiteral("Act_Help_VersionInfo"))->trigger(); // not set: a message, nothing opened
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(host.meldungen.size(), 1);
    // The forum: the host is the setting, the page's path is fixed; a path in the setting is replaced.
    host.meldungen.clear();
    t.Aktion(QStringLiteral("Act_Help_Forum"))->trigger();
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(host.meldungen.size(), 1);
    host.einstellungen.insert(QStringLiteral("ForumHost"),
                              QStringLiteral("https://forum.tessil-kelv.de/alt"));
    t.Aktion(QStringLiteral("Act_Help_Forum"))->trigger();
    EXPECT_EQ(host.log,
              QStringList{QStringLiteral("url:https://forum.tessil-kelv.de/ovrak/forum/index.php")});
    EXPECT_FALSE(ForumAdresse(QStringLiteral("http://forum.tessil-kelv.de")).isValid());
    host.log.clear();

    // Counts the lines of the legend by its line separators: five lines have four separators. The
    // forms sfBK and sfWB have the short legend of three lines, the others tested have five.
    const std::pair<TSchulForm, int> legende[] = {{sfG, 5}, {sfGY, 5}, {sfBK, 3}, {sfWB, 3}, {sfS, 5}};
    for (const auto &[sf, zeilen] : legende)
        EXPECT_EQ(FarbLegende(sf).split(QStringLiteral("\r\n")).size(), zeilen) << int(sf);

    QAction *an = t.Aktion(QStringLiteral("Act_Extras_TransactionsLog_Activate"));
    QAction *zeigen = t.Aktion(QStringLiteral("Act_Extras_TransactionsLog_Show"));
    EXPECT_FALSE(zeigen->isVisible());
    // Switching on does three things together: the action is checked, its caption gets a plus in
    // front, and the entry that shows the log appears.
    an->trigger(); // checks it
    EXPECT_TRUE(an->isChecked());
    EXPECT_EQ(an->text(), QStringLiteral("+Transaktionsprotokoll verwenden"));
    EXPECT_TRUE(zeigen->isVisible());
    host.meldungen.clear();
    // Without any logged errors a message is shown in place of the log. Showing also switches
    // logging off again, so the check mark and the plus go and the entry hides itself.
    zeigen->trigger();
    EXPECT_EQ(host.meldungen, QStringList{QStringLiteral("Keine Transaktionsfehler vorhanden")});
    EXPECT_FALSE(an->isChecked());
    EXPECT_EQ(an->text(), QStringLiteral("Transaktionsprotokoll verwenden"));
    EXPECT_FALSE(zeigen->isVisible());
    EXPECT_EQ(TransaktionsLogCaption(QStringLiteral("Text"), false), QStringLiteral("Text"));

    // The exchange import is refused while new admissions are locked.
    host.keineNeueingabe = true;
    host.log.clear();
    host.meldungen.clear();
    TAktionsZeile z;
    z.mode = MODE_IMPORT_SCHNITTSTELLE;
    QStringList handlerLog;
    StandInModule module(&handlerLog);
    module.fuerZeile(z);
    t.Aktualisieren();
    t.Aktion(QStringLiteral("Act_DatenAust_SchnittsTelleZadoraDado_Import"))->trigger();
    EXPECT_TRUE(host.log.isEmpty());
    EXPECT_EQ(host.meldungen,
              QStringList{QStringLiteral(
                  "Zur Zeit ist kein Import möglich, da die Neuaufnahme von Schülern gesperrrt ist")});
}

// The tools' statements through the transaction handler on a real school database file.
TEST(EigeneLogik, PassNumbersDeletedAndTransactionLogOnARealDatabase)
{
    dbtest::TestDatabase db(dbtest::Backend::SQLite);
    QString skip;
    // A backend that cannot be opened on this machine skips the test with the reason and does not
    // fail it.
    if (!db.open(&skip))
        GTEST_SKIP() << skip.toStdString();
    QString error;
    ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(db.conn, ovrak::SqlDialect::SQLite, &error))
        << error.toStdString();
    for (int id : {1, 2})
        ASSERT_TRUE(db.conn.execute(QStringLiteral("INSERT INTO Schueler (ID, Ausweisnummer) VALUES (?, ?)"),
                                    {id, QStringLiteral("A-%1").arg(id)}));
    // The handler is global and works on the connection given here, which belongs to db.
    // Aufraeumen is declared after db, so the handler is destroyed before the connection.
    createTransactionHandler()->setConnection(&db.conn);
    struct Aufraeumen
    {
        ~Aufraeumen() { destroyTransactionHandler(); }
    } aufraeumen;
    QStringList gezeigt;
    // The viewer takes the place of a window and keeps the lines it is given. It refers to the
    // local list, so it is reset at the end of the test.
    TTransactionHandler::setErrorLogViewer(
        [&gezeigt](const QStringList &zeilen, const QString &) { gezeigt = zeilen; });

    // A host with the program's defaults for the statements.
    class Host : public StandInHost
    {
    public:
        // StandInHost only notes this call. Going back to the base class runs the real statement
        // on the test database, while the reload of the student list is still just noted.
        bool AusweisnummernLoeschen() override { return TAktionsHost::AusweisnummernLoeschen(); }
        void TransaktionsLogSetzen(bool an) override { TAktionsHost::TransaktionsLogSetzen(an); }
        bool TransaktionsFehlerZeigen() override { return TAktionsHost::TransaktionsFehlerZeigen(); }
    } host;
    QWidget fenster;
    TAktionsTabelle t(&fenster, host);
    t.Aktion(QStringLiteral("Act_Extras_PassNumbers_Delete"))->trigger();
    // Both students had a number, A-1 and A-2, so a count of 0 shows that the statement reached
    // all rows and not just the current one.
    EXPECT_EQ(db.conn.scalar(QStringLiteral("SELECT COUNT(*) FROM Schueler WHERE Ausweisnummer IS NOT NULL"))
                  .toInt(),
              0);
    EXPECT_TRUE(host.log.contains(QStringLiteral("neuladen")));

    // Logging on, a failing statement, then "zeigen": the log is shown and logging goes off.
    t.Aktion(QStringLiteral("Act_Extras_TransactionsLog_Activate"))->trigger();
    EXPECT_TRUE(TransactionHandler->LogErrors());
    // Answers the message box that the failing statement may bring up, so the test does not wait
    // for a click.
    util::SetMessageDialogHandler([](const QString &, int, int, int) { return 0; });
    // The table does not exist, so the statement fails and leaves an entry in the error log, which
    // is on at this moment.
    EXPECT_FALSE(TransactionHandler->DoExecute(QStringLiteral("update KeineTabelle set X=1")));
    util::SetMessageDialogHandler({});
    host.meldungen.clear();
    // With an error logged the lines go to the viewer and no message is shown, the opposite of the
    // empty log in the test before. Logging is off afterwards in both cases.
    t.Aktion(QStringLiteral("Act_Extras_TransactionsLog_Show"))->trigger();
    EXPECT_FALSE(gezeigt.isEmpty());
    EXPECT_TRUE(host.meldungen.isEmpty());
    EXPECT_FALSE(TransactionHandler->LogErrors());
    // Removes the viewer before gezeigt goes out of scope; a later call would otherwise write to a
    // destroyed list.
    TTransactionHandler::setErrorLogViewer({});
}

TEST(EigeneLogik, PhotoScalingStopsWhenAborted)
{
    dbtest::TestDatabase db(dbtest::Backend::SQLite);
    QString skip;
    if (!db.open(&skip))
        GTEST_SKIP() << skip.toStdString();
    QString error;
    ASSERT_TRUE(ovrak::SchoolDatabases::createSchemaObjects(db.conn, ovrak::SqlDialect::SQLite, &error))
        << error.toStdString();
    // abbruchNach is the number of finished steps after which abgebrochen begins to say yes, so 0
    // stops before the first photo.
    struct Case
    {
        int fotos;
        int abbruchNach; // -1: never
        QStringList log;
    };
    // The abort is asked for before each photo. With 3 photos and an abort after 1, the first
    // check finds no step done, photo 1 is scaled and counted, and the next check stops the run.
    // ende follows each start, also when no photo was scaled, so the wait window is closed again.
    // With no photos neither of the two is called.
    const Case cases[] = {
        {0, -1, {}}, // no photos: no wait window
        {3, -1, {"start:3", "1", "schritt", "2", "schritt", "3", "schritt", "ende"}},
        {3, 1, {"start:3", "1", "schritt", "ende"}},
        {3, 0, {"start:3", "ende"}},
    };
    for (const Case &c : cases) {
        // Removes the photos of the previous case, so that each case has exactly its own number.
        ASSERT_TRUE(db.conn.execute(QStringLiteral("DELETE FROM SchuelerFotos")));
        for (int i = 1; i <= c.fotos; ++i)
            ASSERT_TRUE(
                db.conn.execute(QStringLiteral("INSERT INTO SchuelerFotos (Schueler_ID) VALUES (?)"), {i}));
        QStringList log;
        int schritte = 0;
        TFotoSkalierung s;
        s.skalieren = [&log](qint64 id) {
            log << QString::number(id);
            return true;
        };
        s.start = [&log](int n) { log << QStringLiteral("start:%1").arg(n); };
        s.schritt = [&log, &schritte] {
            log << QStringLiteral("schritt");
            ++schritte;
        };
        // The step counter is raised by schritt above, so the answer changes while the run goes
        // on. A negative limit never aborts.
        s.abgebrochen = [&c, &schritte] { return c.abbruchNach >= 0 && schritte >= c.abbruchNach; };
        s.ende = [&log] { log << QStringLiteral("ende"); };
        const int anzahl = FotosNeuSkalieren(db.conn, s);
        EXPECT_EQ(log, c.log) << c.fotos << "/" << c.abbruchNach;
        // The result counts the photos that were scaled, not those found: 3 without an abort, 1 or
        // 0 when it stops early.
        EXPECT_EQ(anzahl, c.abbruchNach < 0 ? c.fotos : c.abbruchNach);
    }
}

// Every ribbon page filled from the table with all modules registered (stand-ins), for review.
TEST(Screenshots, AktionsRibbonPages)
{
    const QString out = qEnvironmentVariable("TESSIL_UI_SCREENSHOTS");
    // Writes pictures only when a folder is named, so a normal test run skips this.
    if (out.isEmpty())
        GTEST_SKIP() << "TESSIL_UI_SCREENSHOTS names no output folder";
    QStringList handlerLog;
    StandInModule module(&handlerLog);
    for (const TAktionsZeile &z : AktionsTabelle())
        module.fuerZeile(z);
    QWidget fenster;
    StandInHost host;
    TAktionsTabelle t(&fenster, host);
    // Created on the heap with the window as parent, which deletes it; no delete is needed here.
    auto *ribbon = new TRibbon(&fenster);
    t.RibbonFuellen(ribbon);
    ribbon->ThemaFarbenSetzen(QString());
    // The height comes from the ribbon's size hint, so this has to follow the filling and the
    // theme, both of which can change what the ribbon needs.
    fenster.resize(1900, ribbon->sizeHint().height());
    ribbon->resize(fenster.size());
    fenster.show();
    for (TRibbonPage *p : ribbon->pages()) {
        ASSERT_TRUE(ribbon->setActivePage(p));
        // Lets the page change and its layout take effect before the picture is taken; grab would
        // otherwise be able to catch the state before.
        QApplication::processEvents();
        // The file is named after the page's object name, for instance aktionen-tbpgSchueler.png.
        // The folder has to exist, since save does not create it and returns false, which fails
        // the expectation.
        const QString datei = QDir(out).filePath(QStringLiteral("aktionen-%1.png").arg(p->objectName()));
        EXPECT_TRUE(fenster.grab().save(datei)) << datei.toStdString();
    }
}

} // namespace aktionstabelle_test
