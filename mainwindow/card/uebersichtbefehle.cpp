/*
 * Adds a button row and two context menus to the grade overview page and runs their commands for
 * the current student. The menus are built once in the constructor; Einrichten then ties them to a
 * card and its grid, and Zeigen brings visibility and enabling up to date. Commands work on the
 * shared SchuelerGesamtUebersicht and AktSchueler, test their own preconditions, and those that
 * change stored data have the card rebuild the overview afterwards. Dialogs and group commands are
 * reached by registered name, so this code does not depend on their classes.
 */
#include "mainwindow/card/uebersichtbefehle.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>

#include "core/datamodule/dm1.h"
#include "core/db/query.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/abschnittsfelder.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelergesamtuebersicht.h"
#include "students/schuelergesamtuebersichtgrid.h"
#include "ui/gridhelpers.h"
#include "ui/msgdialog.h"
#include "ui/xls4viewer.h"

namespace mainwindow {

namespace {

// 0 stands for nobody signed in; the commands for temporary projections refuse IDs of 0 or less.
int benutzerID()
{
    return MtnUser ? MtnUser->ID() : 0;
}

// Commands that need the group engine or its options dialog show once it registers.
const char *const kAbgeschlHolenDialog = DlgAbgeschlFaecherOptionen;
const char *const kAbgeschlHolen = GruppeAbgeschlFaecherHolen;
const char *const kAbgeschlLoeschen = GruppeAbgeschlFaecherLoeschen;

// Takes the ID from the current row of the student list. A closed query, a missing field and a
// null value all give 0, which the concluded-subject commands treat as no student.
qint64 aktSchuelerID()
{
    db::Field *f =
        DM1 && DM1->qrySchueler->isActive() ? DM1->qrySchueler->findField(QStringLiteral("ID")) : nullptr;
    return f && !f->isNull() ? f->asLargeInt() : 0;
}

// "2025/26 1": the school year with the following year's last two digits and the section.
QString jahrAbschnittText(int jahr, int abschnitt)
{
    // Only the last two digits of the following year are kept, so the turn of a century works too:
    // 2099 with section 2 gives 2100, then "00", and the text "2099/00 2".
    return QStringLiteral("%1/%2 %3").arg(jahr).arg(QString::number(jahr + 1).right(2)).arg(abschnitt);
}

} // namespace

// Buttons, actions and menus get this widget as parent, so Qt deletes them with it. No card is
// known yet at this point, which is why the handlers connected here test m_kartei or call methods
// that do.
TUebersichtBefehle::TUebersichtBefehle(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlUebersichtBefehle"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    ACT_LDUebersicht_Aktualisieren = new QAction(QStringLiteral("Aktualisieren"), this);
    ACT_LDUebersicht_Aktualisieren->setObjectName(QStringLiteral("ACT_LDUebersicht_Aktualisieren"));
    auto *aktualisieren = new QPushButton(ACT_LDUebersicht_Aktualisieren->text(), this);
    aktualisieren->setObjectName(QStringLiteral("btnUebersichtAktualisieren"));
    // The button only triggers the action, so a click and a trigger from code, as after the
    // options dialog, run the same handler.
    connect(aktualisieren, &QPushButton::clicked, ACT_LDUebersicht_Aktualisieren, &QAction::trigger);
    btnUebersichtInfo = new QPushButton(QStringLiteral("i"), this);
    btnUebersichtInfo->setObjectName(QStringLiteral("btnUebersichtInfo"));
    btnUebersichtInfo->setFixedWidth(28);
    btnUebersichtInfo->setToolTip(QStringLiteral("Legende"));
    // the overview's display options, rebuilt after the window closes
    Act_LDUebersicht_Optionen = new QAction(QStringLiteral("Optionen"), this);
    Act_LDUebersicht_Optionen->setObjectName(QStringLiteral("Act_LDUebersicht_Optionen"));
    btnUebersichtOptionen = new QPushButton(Act_LDUebersicht_Optionen->text(), this);
    btnUebersichtOptionen->setObjectName(QStringLiteral("btnUebersichtOptionen"));
    connect(btnUebersichtOptionen, &QPushButton::clicked, Act_LDUebersicht_Optionen, &QAction::trigger);
    connect(Act_LDUebersicht_Optionen, &QAction::triggered, this, [this] {
        // The overview is rebuilt only if the options dialog answers true; a false answer leaves
        // the grid as it is.
        if (StartDialogAufrufen(QStringLiteral("TFm_UebersichtOptionen")))
            ACT_LDUebersicht_Aktualisieren->trigger();
    });
    btnExcelExpOrtUebersichtLD = new QPushButton(QStringLiteral("Excel-Export"), this);
    btnExcelExpOrtUebersichtLD->setObjectName(QStringLiteral("btnExcelExpOrtUebersichtLD"));
    connect(btnExcelExpOrtUebersichtLD, &QPushButton::clicked, this, [this] { ExcelExportieren(); });
    lay->addStretch(1);
    lay->addWidget(btnExcelExpOrtUebersichtLD);
    lay->addWidget(btnUebersichtOptionen);
    lay->addWidget(aktualisieren);
    lay->addWidget(btnUebersichtInfo);
    connect(btnUebersichtInfo, &QPushButton::clicked, this, [this] { LegendeZeigen(); });
    connect(ACT_LDUebersicht_Aktualisieren, &QAction::triggered, this, [this] {
        if (m_kartei)
            m_kartei->GesamtUebersichtAnpassen();
    });

    // Builds one menu and stores it through the reference in the member passed in. Both menus
    // carry entries with the same object names, so an entry has to be looked up in each menu
    // separately, as Hochrechnen and zelleGewaehlt do.
    const auto menue = [this](QMenu *&m, const char *name, bool sekII) {
        m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        // Capturing by reference is fine here because the helper is called only while the menu is
        // being built. The handler fn itself is copied into the connection and may run much later,
        // so it must not refer to locals of this function.
        const auto eintrag = [&](const char *obj, const QString &text, auto fn) {
            QAction *a = m->addAction(text);
            a->setObjectName(QString::fromLatin1(obj));
            connect(a, &QAction::triggered, this, fn);
            return a;
        };
        eintrag("mniHochrechnung", QStringLiteral("Hochrechnung mit aktuellen Noten erzeugen"),
                [this] { Hochrechnen(haAktNote); });
        eintrag("mniHochrechnung4", QStringLiteral("Hochrechnung mit Note \"4\" (bzw. 5 Punkten) erzeugen"),
                [this] { Hochrechnen(haNote4); });
        // Starts disabled, since there is nothing to store until Hochrechnen has run a projection
        // and enabled it.
        eintrag("mniHochrechTempSpeichern", QStringLiteral("Hochrechnung temporär speichern"), [this] {
            HochrechnungTemporaerSpeichern();
        })->setEnabled(false);
        eintrag("mniTempHochrechnLoeschen", QStringLiteral("Temporäre Hochrechnung löschen"),
                [this] { TemporaereHochrechnungLoeschen(); });
        m->addSeparator();
        // the upper level never tells course kinds apart, the lower one by the overview's option
        const auto nachKursart = [sekII] {
            // Evaluated when the entry is chosen, not when the menu is built, so a changed option
            // counts at once. Without an overview object the answer is false.
            return !sekII && SchuelerGesamtUebersicht &&
                   SchuelerGesamtUebersicht->Optionen().NachKursartUnterscheiden;
        };
        eintrag("mniAbgeschlFaecherHolen",
                QStringLiteral("Abgeschlossene Fächer für Überweisungs-/Abgangszeugnis holen"),
                [this, nachKursart] { AbgeschlosseneFaecherHolenDialog(nachKursart()); })
            ->setVisible(false);
        eintrag("mniAbgeschlFachHolen", QStringLiteral("Ausgewähltes abgeschlossenes Fach holen"),
                [this, nachKursart] { AbgeschlossenesFachHolen(nachKursart()); })
            ->setVisible(false);
        eintrag("mniAbgeschlFaecherLoeschen",
                sekII ? QStringLiteral("Alle abgeschlossenen Fächer löschen")
                      : QStringLiteral("Abgeschlossene Fächer löschen"),
                [this] { AbgeschlosseneFaecherLoeschen(); })
            ->setVisible(false);
        // Stays disabled until zelleGewaehlt finds a concluded grade in the current cell.
        eintrag("mniAbgeschlFachLoeschen", QStringLiteral("Einzelnes abgeschlossenes Fach löschen"), [this] {
            EinzelnesAbgeschlossenesFachLoeschen();
        })->setEnabled(false);
    };
    menue(pumUebersichtSII, "pumUebersichtSII", true);
    menue(pumUebersichtSI, "pumUebersichtSI", false);
}

// Connects the commands to a card: moves the widget into the row of the pick lists, sets the
// visibility of the group commands and hooks into the grid. The commands that need the card do
// nothing before this has run.
void TUebersichtBefehle::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    // the commands stand in the row of the pick lists, above the grid
    if (auto *box = qobject_cast<QBoxLayout *>(parentWidget() ? parentWidget()->layout() : nullptr)) {
        // Searches the page's direct child layouts for the one holding the level pick list. If
        // none does, the widget goes to the top of the page in a row of its own.
        QBoxLayout *reihe = nullptr;
        for (int i = 0; i < box->count() && !reihe; ++i)
            if (auto *l = qobject_cast<QBoxLayout *>(box->itemAt(i)->layout()))
                if (kartei.cbxUebersichtSekStufe && l->indexOf(kartei.cbxUebersichtSekStufe) >= 0)
                    reihe = l;
        // Takes the widget out of the page's layout first, so that it is not managed by two
        // layouts after being added to the row.
        box->removeWidget(this);
        if (reihe)
            reihe->addWidget(this, 1);
        else
            box->insertWidget(0, this, 0);
    }
    befehleDerGruppenverarbeitung();
    TSchuelerGesamtUebersichtGrid *g = kartei.grdGesamtUebersicht;
    // The property keeps a repeated call from connecting the grid twice, which would handle each
    // menu request and cell change more than once.
    if (g && !g->property("uebersichtBefehle").toBool()) {
        g->setProperty("uebersichtBefehle", true);
        g->installEventFilter(this);
        // With this policy the grid emits a signal instead of showing a menu itself. The position
        // arrives in viewport coordinates and is mapped to the screen for the popup.
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint &p) {
            if (QMenu *m = Kontextmenue())
                m->popup(g->viewport()->mapToGlobal(p));
        });
        // A view has no selection model before it has a model, hence the test. Zeigen calls
        // zelleGewaehlt as well, so the entry's state does not hang on this signal alone.
        if (g->selectionModel())
            connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    [this] { zelleGewaehlt(); });
    }
}

void TUebersichtBefehle::befehleDerGruppenverarbeitung()
{
    // the concluded-subject commands come with the group engine; hidden until it registers
    for (QMenu *m : {pumUebersichtSII, pumUebersichtSI}) {
        // Entries are recognised by object name, so renaming one in the constructor must be
        // repeated here. Fetching all subjects needs both the options dialog and the engine
        // command; fetching a single one needs only the engine, as it asks with a plain message
        // box.
        for (QAction *a : m->actions()) {
            const QString n = a->objectName();
            if (n == QLatin1String("mniAbgeschlFaecherHolen"))
                a->setVisible(StartDialogRegistriert(QString::fromLatin1(kAbgeschlHolenDialog)) &&
                              StartDialogRegistriert(QString::fromLatin1(kAbgeschlHolen)));
            else if (n == QLatin1String("mniAbgeschlFachHolen"))
                a->setVisible(StartDialogRegistriert(QString::fromLatin1(kAbgeschlHolen)));
            else if (n == QLatin1String("mniAbgeschlFaecherLoeschen"))
                a->setVisible(StartDialogRegistriert(QString::fromLatin1(kAbgeschlLoeschen)));
        }
    }
}

// Registrations and the current cell may have changed since the last showing, so visibility and
// enabling are worked out again each time.
void TUebersichtBefehle::Zeigen()
{
    btnUebersichtOptionen->setVisible(StartDialogRegistriert(QStringLiteral("TFm_UebersichtOptionen")));
    befehleDerGruppenverarbeitung();
    zelleGewaehlt();
}

// The card names the menu that fits in UebersichtKontextmenue. Any other name, or no card, gives
// nullptr, and the grid then opens no menu.
QMenu *TUebersichtBefehle::Kontextmenue() const
{
    if (!m_kartei)
        return nullptr;
    if (m_kartei->UebersichtKontextmenue == QLatin1String("pumUebersichtSII"))
        return pumUebersichtSII;
    if (m_kartei->UebersichtKontextmenue == QLatin1String("pumUebersichtSI"))
        return pumUebersichtSI;
    return nullptr;
}

// Returning true ends the handling of the key, arrow keys included. Other events, and those of
// other objects, go on to the base class.
bool TUebersichtBefehle::eventFilter(QObject *watched, QEvent *event)
{
    // the overview is read-only: every key is swallowed
    if (m_kartei && watched == m_kartei->grdGesamtUebersicht && event->type() == QEvent::KeyPress)
        return true;
    return TKarteiSeitenInhalt::eventFilter(watched, event);
}

QString TUebersichtBefehle::LegendeText()
{
    return QStringLiteral(
        "Schrift rot: kritische Note\r\nSchrift magenta: Warnung vorhanden\r\nSchrift grau: "
        "Hochrechnung\r\nSchrift grau, unterstrichen: temporär gespeicherte Hochrechnung\r\n\"*\" "
        "vor und nach der Note: vorher abgeschlossenes Fach\r\nHintergrund grün: Zusatztext "
        "vorhanden");
}

// The export hands back the file's name. An empty name means there is nothing to open, so the
// setting for opening it is only looked at after that.
void TUebersichtBefehle::ExcelExportieren()
{
    if (!m_kartei || !m_kartei->grdGesamtUebersicht)
        return;
    const QString datei =
        ui::ExportGridToExcelViewer(m_kartei->grdGesamtUebersicht, QStringLiteral("0.000"), QString(), false, false);
    if (!datei.isEmpty() && TessilSettings && TessilSettings->FAutoStartExcel)
        ui::ShellOpenFile(datei);
}

void TUebersichtBefehle::LegendeZeigen()
{
    ui::MessageDialog(LegendeText(), ui::mtInformation, ui::mbOK);
}

// The number is cast to THochrechnungsArt without a range check, so callers must pass one of its
// values; the menus use haAktNote and haNote4. The projection is calculated first, then the
// overview's data are prepared, and only then is the grid drawn again. Nothing is stored here by
// this method itself; that is left to HochrechnungTemporaerSpeichern.
void TUebersichtBefehle::Hochrechnen(int art)
{
    TSchuelerGesamtUebersicht *ue = SchuelerGesamtUebersicht;
    if (!ue)
        return;
    ue->HochrechnungDurchfuehren(THochrechnungsArt(art));
    ue->DatenZeigen();
    if (m_kartei && m_kartei->grdGesamtUebersicht)
        m_kartei->grdGesamtUebersicht->neuZeigen();
    // The entry is enabled in both menus, whichever one started the projection, because the
    // student's level decides which of them opens next.
    for (QMenu *m : {pumUebersichtSII, pumUebersichtSI})
        if (auto *a = m->findChild<QAction *>(QStringLiteral("mniHochrechTempSpeichern")))
            a->setEnabled(true);
}

// Stores the current projection under the signed-in user's ID after a question. Without an
// overview or a user it returns false silently. The result tells whether storing worked, not
// whether the overview was rebuilt.
bool TUebersichtBefehle::HochrechnungTemporaerSpeichern()
{
    TSchuelerGesamtUebersicht *ue = SchuelerGesamtUebersicht;
    if (!ue || benutzerID() <= 0)
        return false;
    if (ui::MessageDialog(QStringLiteral("Hochrechnung wirklich temporär speichern?"), ui::mtConfirmation,
                          ui::mbYesNo) != ui::mrYes)
        return false;
    const bool ok = ue->HochrechnungSpeichern(benutzerID());
    if (!ok)
        ui::MessageDialog(ue->LastMessage(), ui::mtError, ui::mbOK);
    // Runs after a failed save too, so the grid is refreshed in either case.
    if (m_kartei)
        m_kartei->GesamtUebersichtAnpassen();
    return ok;
}

// Deletes the projections for the current student and the signed-in user, without asking first. A
// failure is reported, but the overview and the open queries are still read again.
bool TUebersichtBefehle::TemporaereHochrechnungLoeschen()
{
    if (!AktSchueler || benutzerID() <= 0)
        return false;
    const bool ok = AktSchueler->HochrechnungenLoeschen(AktSchueler->ID, benutzerID());
    if (!ok)
        ui::MessageDialog(AktSchueler->LastMessage(), ui::mtError, ui::mbOK);
    if (m_kartei)
        m_kartei->GesamtUebersichtAnpassen();
    if (DM2) {
        // The casts give both queries one common pointer type, which the list in the loop needs.
        // Only queries that are already open are closed and reopened; a closed one stays closed.
        for (db::Query *q : {static_cast<db::Query *>(DM2->qrySchuelerLernabschnitte),
                             static_cast<db::Query *>(DM2->qrySchuelerLeistungen)})
            if (q->isActive()) {
                q->close();
                q->open();
            }
    }
    return ok;
}

// Right 23 is enough alone. Otherwise right 22 counts only together with being class teacher of
// the student's class: a user with 22 but not 23 is refused if Klassen_ID is null or belongs to a
// class he does not teach.
bool TUebersichtBefehle::notenRecht() const
{
    if (!m_kartei)
        return false;
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    if (u.Erlaubt(23))
        return true;
    db::Query *s = AktSchueler ? AktSchueler->Datenquelle() : nullptr;
    db::Field *k = s && s->isActive() && !s->isEmpty() ? s->findField(QStringLiteral("Klassen_ID")) : nullptr;
    // Darf and IstKlassenlehrer are tested for being set before they are called; an unset one
    // means the right is not given.
    return u.Darf && u.Darf(22) && k && !k->isNull() && u.IstKlassenlehrer &&
           u.IstKlassenlehrer(k->asLargeInt());
}

// Enables deleting a single subject only where the current cell holds a concluded grade. With no
// card, overview, valid cell or grade the flag stays false, so the entry is switched off rather
// than left in its old state.
void TUebersichtBefehle::zelleGewaehlt()
{
    bool abgeschlossen = false;
    if (m_kartei && m_kartei->grdGesamtUebersicht && SchuelerGesamtUebersicht) {
        const QModelIndex i = m_kartei->grdGesamtUebersicht->currentIndex();
        // The cell lookup takes the column first and then the row, the reverse of the usual Qt
        // order.
        const TLeistungsDaten *l =
            i.isValid() ? SchuelerGesamtUebersicht->LeistungInfoAusZelle(i.column(), i.row()) : nullptr;
        abgeschlossen = l && l->Abgeschlossen;
    }
    for (QMenu *m : {pumUebersichtSII, pumUebersichtSI})
        if (auto *a = m->findChild<QAction *>(QStringLiteral("mniAbgeschlFachLoeschen")))
            a->setEnabled(abgeschlossen);
}

// Fetches the concluded subjects in two steps: the options dialog fills a shared map, then the
// engine command gets those options with the student, year and section. The section comes from the
// grid's current column, so one must be chosen first.
bool TUebersichtBefehle::AbgeschlosseneFaecherHolenDialog(bool nachKursart)
{
    const qint64 schueler = aktSchuelerID();
    if (!m_kartei || !m_kartei->grdGesamtUebersicht || !SchuelerGesamtUebersicht || schueler <= 0)
        return false;
    int jahr = 0, abschnitt = 0;
    QString jahrgang;
    // With no current cell the column passed is -1. If the overview finds no section for the
    // column, the user is asked to choose one and nothing is called.
    if (!SchuelerGesamtUebersicht->JahrAbschnittAusSpalte(
            m_kartei->grdGesamtUebersicht->currentIndex().column(), jahr, abschnitt, jahrgang)) {
        ui::MessageDialog(QStringLiteral("Bitte wählen Sie eine Abschnitts-Spalte aus"), ui::mtInformation,
                          ui::mbOK);
        return false;
    }
    // The map is shared, not copied: the QVariant carries the same pointer, so what the dialog
    // enters can be read here after it closes.
    TDialogErgebnis optionen(new QVariantMap);
    const QString text = QStringLiteral("Abgeschlossene Fächer holen und dem Jahrgang \"%1\",\nSchuljahr/"
                                        "Abschnitt \"%2\" zuordnen?")
                             .arg(jahrgang, jahrAbschnittText(jahr, abschnitt));
    if (!StartDialogAufrufen(
            QString::fromLatin1(kAbgeschlHolenDialog),
            {{QStringLiteral("Text"), text}, {QStringLiteral("Ergebnis"), QVariant::fromValue(optionen)}}))
        return false;
    const QString grenze = optionen->value(QStringLiteral("Notengrenze")).toString();
    // The dialog's grade limit gets a minus sign appended, so "4" is passed as "4-", while an
    // empty one stays empty. The null Fach_ID asks for all subjects.
    const bool ok = StartDialogAufrufen(
        QString::fromLatin1(kAbgeschlHolen),
        {{QStringLiteral("Schueler_IDs"), QVariantList{schueler}},
         {QStringLiteral("Jahr"), jahr},
         {QStringLiteral("Abschnitt"), abschnitt},
         {QStringLiteral("Fach_ID"), QVariant()},
         {QStringLiteral("Notengrenze"), grenze.isEmpty() ? QString() : grenze + QLatin1Char('-')},
         {QStringLiteral("NurFachklasse"), optionen->value(QStringLiteral("NurFachklasse")).toBool()},
         {QStringLiteral("NachKursart"), nachKursart},
         {QStringLiteral("NurGliederung"), optionen->value(QStringLiteral("NurGliederung")).toBool()},
         {QStringLiteral("Bemerkungen"), optionen->value(QStringLiteral("Bemerkungen")).toBool()}});
    // The overview is rebuilt whatever the engine answered; the answer itself goes back to the
    // caller.
    m_kartei->GesamtUebersichtAnpassen();
    return ok;
}

// Fetches one subject, so the current cell must give both a section by its column and a subject by
// its row. The options dialog is not used; a question takes its place.
bool TUebersichtBefehle::AbgeschlossenesFachHolen(bool nachKursart)
{
    const qint64 schueler = aktSchuelerID();
    if (!m_kartei || !m_kartei->grdGesamtUebersicht || !SchuelerGesamtUebersicht || schueler <= 0)
        return false;
    const QModelIndex i = m_kartei->grdGesamtUebersicht->currentIndex();
    int jahr = 0, abschnitt = 0, fach = 0;
    QString jahrgang, fachKrz;
    if (!SchuelerGesamtUebersicht->JahrAbschnittAusSpalte(i.column(), jahr, abschnitt, jahrgang)) {
        ui::MessageDialog(QStringLiteral("Bitte wählen Sie eine Abschnitts-Spalte aus"), ui::mtInformation,
                          ui::mbOK);
        return false;
    }
    // Tested after the column, so a cell that fits neither way brings only the message about the
    // section.
    if (!SchuelerGesamtUebersicht->FachAusZeile(i.row(), fach, fachKrz)) {
        ui::MessageDialog(QStringLiteral("Bitte wählen Sie eine Fach-Zeile aus"), ui::mtInformation,
                          ui::mbOK);
        return false;
    }
    // Passing all three texts to one arg call replaces them in a single pass, so a percent sign in
    // a subject or year name is not taken for a placeholder.
    if (ui::MessageDialog(QStringLiteral("Abgeschlossenes Fach \"%1\" holen und dem Jahrgang \"%2\",\n"
                                         "Schuljahr/Abschnitt \"%3\" zuordnen?")
                              .arg(fachKrz, jahrgang, jahrAbschnittText(jahr, abschnitt)),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    // Uses the same engine command as fetching all subjects, but with a Fach_ID set and fixed
    // options: no grade limit, no restriction to Fachklasse or Gliederung, and Bemerkungen
    // included.
    const bool ok = StartDialogAufrufen(QString::fromLatin1(kAbgeschlHolen),
                                        {{QStringLiteral("Schueler_IDs"), QVariantList{schueler}},
                                         {QStringLiteral("Jahr"), jahr},
                                         {QStringLiteral("Abschnitt"), abschnitt},
                                         {QStringLiteral("Fach_ID"), fach},
                                         {QStringLiteral("Notengrenze"), QString()},
                                         {QStringLiteral("NurFachklasse"), false},
                                         {QStringLiteral("NachKursart"), nachKursart},
                                         {QStringLiteral("NurGliederung"), false},
                                         {QStringLiteral("Bemerkungen"), true}});
    m_kartei->GesamtUebersichtAnpassen();
    return ok;
}

// Needs only a current student, not a chosen cell, because the engine gets no year, section or
// subject. The ID goes in a list of one, the form the engine command takes.
bool TUebersichtBefehle::AbgeschlosseneFaecherLoeschen()
{
    const qint64 schueler = aktSchuelerID();
    if (!m_kartei || schueler <= 0)
        return false;
    if (ui::MessageDialog(QStringLiteral("Sollen die abgeschlossenen Fächer wirklich gelöscht werden?"),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return false;
    // the engine checks the grade rights of every row it deletes
    const bool ok = StartDialogAufrufen(QString::fromLatin1(kAbgeschlLoeschen),
                                        {{QStringLiteral("Schueler_IDs"), QVariantList{schueler}}});
    m_kartei->GesamtUebersichtAnpassen();
    return ok;
}

// Deletes the concluded subject of the current cell directly, without the group engine, and
// therefore tests the right itself through notenRecht. The order is cell, right, question,
// deletion; each failed step ends with false and leaves the data unchanged.
bool TUebersichtBefehle::EinzelnesAbgeschlossenesFachLoeschen()
{
    if (!m_kartei || !m_kartei->grdGesamtUebersicht || !SchuelerGesamtUebersicht)
        return false;
    const QModelIndex i = m_kartei->grdGesamtUebersicht->currentIndex();
    const TLeistungsDaten *l =
        i.isValid() ? SchuelerGesamtUebersicht->LeistungInfoAusZelle(i.column(), i.row()) : nullptr;
    // The entry's enabling is not relied on: the cell is looked up again here. The ID must also be
    // positive, since it names the row to delete.
    if (!l || !l->Abgeschlossen || l->ID <= 0) {
        ui::MessageDialog(QStringLiteral("Die ausgewählte Gitterzelle enthält kein abgeschlossenes Fach"),
                          ui::mtInformation, ui::mbOK);
        return false;
    }
    // the right is tested before the question, so nobody is asked in vain
    if (!notenRecht()) {
        ui::MessageDialog(
            QStringLiteral("Sie haben nicht das Recht, die Leistungsdaten dieses Schülers zu ändern."),
            ui::mtError, ui::mbOK);
        return false;
    }
    if (ui::MessageDialog(QStringLiteral("Abgeschlossenes Fach löschen?"), ui::mtConfirmation,
                          ui::mbOKCancel) == ui::mrCancel)
        return false;
    // Uses the connection of the overview the grade was taken from, so the ID is looked for in the
    // same database.
    db::Connection *c = SchuelerGesamtUebersicht->connection();
    QString fehler;
    if (!c || !AbgeschlossenesFachLoeschen(*c, l->ID, true, &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    // Reached only after a successful deletion, unlike the engine commands, which rebuild the
    // overview after a failure too.
    m_kartei->GesamtUebersichtAnpassen();
    return true;
}

TESSIL_KARTEI_SEITE("tsGesamtUebersicht", 10, TUebersichtBefehle);

} // namespace mainwindow
