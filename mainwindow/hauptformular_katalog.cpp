// The catalogue bar of the main window: the navigator that follows the data source a catalogue
// editor hands over, the sort picker of the catalogue objects, the report quick access at
// sign-in, and the check before the student card changes its page.

#include "mainwindow/hauptformular_katalog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <exception>
#include <functional>

#include "core/db/datasource.h"
#include "core/db/provider.h"
#include "core/db/query.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/tableobjects/cataloghost.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/backstagemenues.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/modeswitcher.h"
#include "mainwindow/ribbonseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/schuelerliste.h"
#include "mainwindow/stammdatenmodi.h"
#include "masterdata/stammdateneditor.h"
#include "signin/navigatorbuttons.h"
#include "signin/printbuttons.h"
#include "students/schueler.h"
#include "ui/datagrid.h"
#include "ui/katalogeditorhost.h"
#include "ui/msgdialog.h"

namespace mainwindow {

// The position in this table is the button's identity. The constructor of TKatalogLeiste, klick
// and KatalogKnoepfeSichtbar address the buttons by the same index, so a new or moved row means
// changing all of them. The hints hold umlauts and are read as UTF-8, the names as Latin-1.
const std::array<TKatalogKnopf, 10> &KatalogKnoepfe()
{
    static const std::array<TKatalogKnopf, 10> knoepfe = {{
        {"btnFirst", "Erster Datensatz", QStyle::SP_MediaSkipBackward},
        {"btnPrior", "Vorheriger Datensatz", QStyle::SP_MediaSeekBackward},
        {"btnNext", "Nächster Datensatz", QStyle::SP_MediaSeekForward},
        {"btnLast", "Letzter Datensatz", QStyle::SP_MediaSkipForward},
        {"btnInsert", "Datensatz einfügen", QStyle::SP_FileDialogNewFolder},
        {"btnDelete", "Datensatz löschen", QStyle::SP_TrashIcon},
        {"btnEdit", "Datensatz bearbeiten", QStyle::SP_FileDialogContentsView},
        {"btnPost", "Änderungen speichern", QStyle::SP_DialogApplyButton},
        {"btnCancel", "Änderungen verwerfen", QStyle::SP_DialogCancelButton},
        {"btnRefresh", "Daten aktualisieren", QStyle::SP_BrowserReload},
    }};
    return knoepfe;
}

// One flag for each row of KatalogKnoepfe, in its order. OhneLoeschen clears just index 5, the
// delete button; NurBewegen keeps indexes 0 to 3.
std::array<bool, 10> KatalogKnoepfeSichtbar(TNavigatorKnoepfe knoepfe)
{
    switch (knoepfe) {
    case TNavigatorKnoepfe::NurBewegen:
        return {true, true, true, true, false, false, false, false, false, false};
    case TNavigatorKnoepfe::OhneLoeschen:
        return {true, true, true, true, true, false, true, true, true, true};
    case TNavigatorKnoepfe::Alle:
        // Leads to the return after the switch, which also serves a value outside the enumeration.
        break;
    }
    return {true, true, true, true, true, true, true, true, true, true};
}

// Everything of the bar, owned by the window.
class TKatalogLeiste : public QObject
{
public:
    // Builds the navigator and the sort picker into the bar. The widgets belong to the bar and
    // this object to the window. The data source starts without a data set; anpassen connects one
    // later.
    TKatalogLeiste(Tfrm_Hauptformular *fenster, QWidget *leiste, QHBoxLayout *layout)
        : QObject(fenster), m_fenster(fenster), m_quelle(new db::DataSource(this))
    {
        navKataloge = new QWidget(leiste);
        navKataloge->setObjectName(QStringLiteral("navKataloge"));
        auto *navLayout = new QHBoxLayout(navKataloge);
        navLayout->setContentsMargins(0, 0, 0, 0);
        navLayout->setSpacing(1);
        const auto &def = KatalogKnoepfe();
        for (size_t i = 0; i < def.size(); ++i) {
            auto *b = new QToolButton(navKataloge);
            b->setObjectName(QString::fromLatin1(def[i].name));
            b->setToolTip(QString::fromUtf8(def[i].hinweis));
            b->setIcon(b->style()->standardIcon(def[i].bild));
            b->setAutoRaise(true);
            // The index is captured by value, so each button passes its own table position to
            // klick after the loop has ended.
            QObject::connect(b, &QToolButton::clicked, this, [this, i] { klick(int(i)); });
            navLayout->addWidget(b);
            m_knoepfe[i] = b;
        }
        // The six editing buttons are handed to the shared navigator rule. The four moving buttons
        // are not part of it, which is why bewegenAnpassen looks after them.
        m_navigator.btnInsert = m_knoepfe[4];
        m_navigator.btnDelete = m_knoepfe[5];
        m_navigator.btnEdit = m_knoepfe[6];
        m_navigator.btnPost = m_knoepfe[7];
        m_navigator.btnCancel = m_knoepfe[8];
        m_navigator.btnRefresh = m_knoepfe[9];
        // The moving buttons follow the row beside the navigator's own rule.
        QObject::connect(m_quelle, &db::DataSource::stateChanged, this, [this] { bewegenAnpassen(); });
        QObject::connect(m_quelle, &db::DataSource::dataChanged, this, [this](db::Field *f) {
            // A field in the signal means that just one value changed, and the row position is
            // still the same. Without a field the row or the whole set may have changed.
            if (!f)
                bewegenAnpassen();
        });
        // No data set is connected yet, so this first call disables the four moving buttons.
        bewegenAnpassen();

        layCatSort = new QWidget(leiste);
        layCatSort->setObjectName(QStringLiteral("layCatSort"));
        auto *sortLayout = new QHBoxLayout(layCatSort);
        sortLayout->setContentsMargins(12, 0, 0, 0);
        auto *lbl = new QLabel(QStringLiteral("Sortierung:"), layCatSort);
        lbl->setObjectName(QStringLiteral("lblKatalogSortierung"));
        sortLayout->addWidget(lbl);
        cbxKatalogSortierung = new QComboBox(layCatSort);
        cbxKatalogSortierung->setObjectName(QStringLiteral("cbxKatalogSortierung"));
        cbxKatalogSortierung->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        sortLayout->addWidget(cbxKatalogSortierung);
        // Stays hidden until sortierungFuellen has passed it to FillCatalogsSorting. The
        // connection below uses activated, which Qt sends only for a choice by the user, so
        // filling the box from code starts no sorting.
        layCatSort->hide();
        // A choice closes the picker; the sorting runs through its action.
        QObject::connect(cbxKatalogSortierung, &QComboBox::activated, this,
                         [this] { cbxKatalogSortierungCloseUp(m_fenster, cbxKatalogSortierung); });

        layout->addWidget(navKataloge);
        layout->addWidget(layCatSort);

        // The sorting is an action and not a direct call, so that other controls can trigger the
        // same path; sortierungAusfuehren reads from its data which combo box is meant.
        sortieren = new QAction(QStringLiteral("Sortieren"), fenster);
        sortieren->setObjectName(QStringLiteral("Act_Katalog_Sorting"));
        QObject::connect(sortieren, &QAction::triggered, this, [this] { sortierungAusfuehren(); });
    }

    void anpassen(db::Dataset *quelle, TNavigatorKnoepfe knoepfe)
    {
        m_quelle->setDataset(quelle);
        // The navigator gets the data source only while there is a data set behind it, and null
        // otherwise. The data set is assigned first so that the navigator finds the source
        // complete.
        m_navigator.setDatasource(quelle ? m_quelle : nullptr);
        const std::array<bool, 10> sichtbar = KatalogKnoepfeSichtbar(knoepfe);
        for (size_t i = 0; i < m_knoepfe.size(); ++i)
            m_knoepfe[i]->setVisible(sichtbar[i]);
        // Visibility and enabled state are separate: the loop above shows or hides the buttons,
        // and this call decides whether the moving ones can be used on the new data set.
        bewegenAnpassen();
    }

    void sortierungFuellen(TBasisObjekt *objekt)
    {
        // The picker's entries depend on the mode as well as on the object, and objekt may be
        // null, as in the call from KatalogNavigatorAnpassen.
        const TMainFormMode mode = ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_UNDEFINED;
        FillCatalogsSorting(cbxKatalogSortierung, layCatSort, mode, objekt);
    }

    db::Dataset *quelle() const { return m_quelle->dataset(); }

    QWidget *navKataloge = nullptr;
    QWidget *layCatSort = nullptr;
    QComboBox *cbxKatalogSortierung = nullptr;
    QAction *sortieren = nullptr;

private:
    void bewegenAnpassen()
    {
        db::Dataset *ds = m_quelle->dataset();
        // Moving is offered only while browsing. During an edit or insert all four buttons are
        // off, so a row in work has to be posted or cancelled first.
        const bool blaettern = ds && ds->state() == db::DatasetState::Browse && !ds->isEmpty();
        // Record numbers count from 1. With three records, row 1 allows only next and last, row 2
        // allows all four and row 3 only first and prior; a single record allows none.
        const bool vorne = blaettern && ds->recNo() > 1;
        const bool hinten = blaettern && ds->recNo() < ds->recordCount();
        const bool an[4] = {vorne, vorne, hinten, hinten};
        for (int i = 0; i < 4; ++i)
            m_knoepfe[size_t(i)]->setEnabled(an[i]);
    }

    // Carries out one button, with the index taken from KatalogKnoepfe. The order is fixed: open
    // input is taken over, the mode's form may object, then the data set acts, and at the end the
    // moving buttons are brought in line.
    void klick(int knopf)
    {
        db::Dataset *ds = m_quelle->dataset();
        if (!ds || !ds->isActive())
            return;
        // No exception leaves the click: a refused row is reported and the data set stays as it is.
        try {
            // What is typed in an open cell or in a field of the form goes with the row; a cancel or
            // delete drops it anyway.
            if (knopf != 5 && knopf != 8) {
                // Both steps come before the form is asked and before the row is left or posted,
                // so that the check and the data set see what was typed last.
                EingabeAbschliessen();
                zellenUebernehmen(ds);
            }
            // The mode's form has its say first, as for the ribbon's record actions (an address
            // deletes itself with its contacts).
            if (!formularErlaubt(knopf))
                return;
            // Stays true for the four moves and for a refresh of something that is not a query;
            // only calls that report a result can change it.
            bool ok = true;
            switch (knopf) {
            case 0:
                ds->first();
                break;
            case 1:
                ds->prior();
                break;
            case 2:
                ds->next();
                break;
            case 3:
                ds->last();
                break;
            case 4:
                ok = ds->insert();
                break;
            case 5:
                // Asked after formularErlaubt, so a form that handles the deletion itself does not
                // bring up this question as well. Any answer but yes leaves the row untouched.
                if (ui::MessageDialog(QStringLiteral("Datensatz löschen?"), ui::mtConfirmation,
                                      ui::mbYesNo) != ui::mrYes)
                    return;
                ok = ds->remove();
                break;
            case 6:
                ok = ds->edit();
                break;
            case 7:
                ok = ds->post();
                break;
            case 8:
                ok = ds->cancel();
                break;
            case 9:
                // Only a query can be read again; for another kind of data set the button does
                // nothing.
                if (auto *q = qobject_cast<db::Query *>(ds))
                    ok = q->refresh();
                break;
            }
            // A failure is shown when the data set has a text for it, and this happens before the
            // buttons are updated.
            if (!ok && !ds->lastError().isEmpty())
                m_fenster->Fehlermeldung(ds->lastError());
        } catch (const std::exception &e) {
            m_fenster->Fehlermeldung(QString::fromUtf8(e.what()));
        }
        // Also reached after a caught exception, so the buttons match the state the data set was
        // left in.
        bewegenAnpassen();
    }

    static bool formularErlaubt(int knopf)
    {
        static const TNavKnopf knoepfe[] = {TNavKnopf::Einfuegen, TNavKnopf::Loeschen, TNavKnopf::Bearbeiten,
                                            TNavKnopf::Uebernehmen, TNavKnopf::Abbrechen};
        // The moves and the refresh go ahead without asking the form, and so does everything when
        // there is no mode switcher.
        if (knopf < 4 || knopf > 8 || !ModeSwitcher())
            return true;
        // The mode's table row names its form. A mode without a form has null here, and the cast
        // then yields null as well.
        const char *art = ModusZeile(ModeSwitcher()->Mode()).formArt;
        auto *form = dynamic_cast<TAktionsEmpfaenger *>(
            art ? ModeSwitcher()->Formular(QString::fromLatin1(art)) : nullptr);
        // Buttons 4 to 8 map to positions 0 to 4 of the table, so delete, button 5, becomes
        // Loeschen. A missing form, or one that does not take actions, allows the step.
        return !form || form->NavigatorBeforeAction(int(knoepfe[knopf - 4]));
    }

    // Writes the text of open cell editors into ds. Only grids bound to this very data set are
    // touched; other grids keep their open cells.
    void zellenUebernehmen(db::Dataset *ds)
    {
        // The catalogue's form may live outside the main window (the mode's own form).
        for (QWidget *fenster : QApplication::topLevelWidgets())
            for (DataGrid *grid : fenster->findChildren<DataGrid *>())
                if (grid->dataset() == ds)
                    grid->commitPendingEditor();
    }

    void sortierungAusfuehren()
    {
        // The action's data holds the object name of the combo box whose choice counts. With no
        // name, or no such box in the window, combo is null.
        const QString name = sortieren->data().toString();
        auto *combo = name.isEmpty() ? nullptr : m_fenster->findChild<QComboBox *>(name);
        TSortierWahl wahl;
        wahl.mode = ModeSwitcher() ? ModeSwitcher()->Mode() : MODE_UNDEFINED;
        wahl.objekt = ModeSwitcher() ? ModeSwitcher()->TessilObject() : nullptr;
        if (auto *nurSichtbar = m_fenster->findChild<QAction *>(QStringLiteral("Act_Katalog_NurSichtbar")))
            wahl.nurSichtbar = nurSichtbar->isChecked();
        // The course editor re-sorts its own list.
        wahl.kurseSortieren = [](int art) {
            // The lambda looks the editor up when it is called, not when it is stored, and does
            // nothing if none is open. An art of 2 is sent as "Sortieren:2".
            if (TStammdatenEditor *e = StammdatenEditor(QStringLiteral("TFrm_Kurse")))
                e->AktionAusfuehren(QStringLiteral("Sortieren:%1").arg(art));
        };
        // Messages go through a callback, so the sorting itself needs no window.
        wahl.meldung = [](const QString &text) { ui::MessageDialog(text, ui::mtInformation, ui::mbOK); };
        try {
            Act_Katalog_SortingExecute(combo, combo, wahl);
        } catch (const std::exception &e) {
            // A failed sorting is reported here, because an exception must not leave a slot that
            // Qt's event loop has called.
            m_fenster->Fehlermeldung(QString::fromUtf8(e.what()));
        }
    }

    Tfrm_Hauptformular *m_fenster;
    db::DataSource *m_quelle;
    TDBNavigatorButtons m_navigator;
    std::array<QToolButton *, 10> m_knoepfe{};
};

// Refuses a page change of the student card unless the check allows it.
class TKarteiWechselFilter : public QObject
{
public:
    // The tab widget is the parent, so the filter lives exactly as long as the card it guards and
    // nobody has to keep the pointer.
    TKarteiWechselFilter(QTabWidget *kartei, std::function<bool()> erlaubt)
        : QObject(kartei), m_kartei(kartei), m_erlaubt(std::move(erlaubt))
    {
        // Two filters are needed: clicks, the wheel and arrow keys arrive at the tab bar, while
        // the Ctrl shortcuts can arrive at the tab widget itself. Page changes made by code raise
        // none of these events and pass unchecked.
        kartei->installEventFilter(this);
        kartei->tabBar()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The check runs only for events that would change the page, since it may involve the user
        // and must not start with every mouse move.
        if (!wechselt(watched, event))
            return false;
        bool ok = false;
        try {
            ok = m_erlaubt();
        } catch (const std::exception &) {
            ok = false; // an error while checking refuses the change
        }
        // Returning true uses the event up, so the tab bar does not see it and the page stays.
        return !ok;
    }

private:
    bool wechselt(QObject *watched, QEvent *event) const
    {
        QTabBar *bar = m_kartei->tabBar();
        if (watched == bar && event->type() == QEvent::MouseButtonPress) {
            const auto *m = static_cast<QMouseEvent *>(event);
            const int index = bar->tabAt(m->position().toPoint());
            // A click on the current tab or beside the tabs, where tabAt gives -1, changes nothing
            // and needs no check. The same goes for the other mouse buttons.
            return m->button() == Qt::LeftButton && index >= 0 && index != bar->currentIndex();
        }
        // The direction is not examined, so the check also runs when the wheel is turned at the
        // first or last tab.
        if (watched == bar && event->type() == QEvent::Wheel)
            return true;
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(event);
        if (watched == bar)
            return k->key() == Qt::Key_Left || k->key() == Qt::Key_Right || k->key() == Qt::Key_Home ||
                   k->key() == Qt::Key_End;
        // Tab and the page keys count only together with Ctrl; alone they belong to the fields on
        // the page.
        return (k->modifiers() & Qt::ControlModifier) &&
               (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab || k->key() == Qt::Key_PageUp ||
                k->key() == Qt::Key_PageDown);
    }

    QTabWidget *m_kartei;
    std::function<bool()> m_erlaubt;
};

// The fixed data-protection notice is there from the start.
[[maybe_unused]] const bool datenschutzRegistriert = AktionsHandlerRegistrieren(
    QStringLiteral("Act_Help_Datenschutzhinweis"), [](QAction *) { DatenschutzHinweisZeigen(); });

namespace {

// The window an action of the ribbon or a menu belongs to: its first widget owner's.
QWidget *FensterDerAktion(QAction *a)
{
    QObject *o = a;
    // An action can hang below other objects that are not widgets, so the walk goes up until it
    // meets one. It ends with null when no parent is a widget.
    while (o && !o->isWidgetType())
        o = o->parent();
    return o ? static_cast<QWidget *>(o)->window() : nullptr;
}

} // namespace

void SchnellzugriffRegistrieren(TSchnellzugriffDrucker drucker)
{
    // Noted before the move below, because a moved-from std::function no longer tells reliably
    // whether it held a function.
    const bool an = bool(drucker);
    SchnellzugriffDruckerRegistrieren(std::move(drucker));
    // The ribbon's "Schnellzugriff" needs the printer: it comes and goes with it.
    if (an)
        AktionsHandlerRegistrieren(QStringLiteral("Act_Reports_QuickAccess"),
                                   [](QAction *a) { PrintButtonsZeigen(FensterDerAktion(a)); });
    else
        AktionsHandlerAbmelden(QStringLiteral("Act_Reports_QuickAccess"));
}

} // namespace mainwindow

void Tfrm_Hauptformular::KatalogLeisteAufbauen(QWidget *leiste, QHBoxLayout *layout)
{
    // Belongs to the window by its parent, so the plain pointer needs no delete.
    m_katalogLeiste = new mainwindow::TKatalogLeiste(this, leiste, layout);
    // The catalogue objects fill the picker through the editor host when they become current.
    if (auto *host = dynamic_cast<TKatalogEditorHost *>(CatalogHost())) {
        // The catalogue host is not owned by the window, so the callback may be called after the
        // window is gone. The guarded pointer is null by then and the call does nothing.
        QPointer<Tfrm_Hauptformular> fenster(this);
        host->OnFillSorting = [fenster](TBasisObjekt &objekt) {
            if (fenster)
                fenster->KatalogSortierungFuellen(&objekt);
        };
    }
}

void Tfrm_Hauptformular::KatalogNavigatorAnpassen(db::Dataset *quelle, TNavigatorKnoepfe knoepfe)
{
    if (!m_katalogLeiste)
        return;
    m_katalogLeiste->anpassen(quelle, knoepfe);
    // Without a source the navigator has been emptied, but the bar's visibility and the sort
    // picker stay as they are.
    if (!quelle)
        return;
    if (QWidget *leiste = findChild<QWidget *>(QStringLiteral("layKataloge")))
        leiste->show();
    // No object is known at this point, so the picker is filled from the mode alone; a catalogue
    // object that becomes current fills it again through OnFillSorting.
    KatalogSortierungFuellen(nullptr);
}

void Tfrm_Hauptformular::KatalogSortierungFuellen(TBasisObjekt *objekt)
{
    if (m_katalogLeiste)
        m_katalogLeiste->sortierungFuellen(objekt);
}

QWidget *Tfrm_Hauptformular::KatalogNavigator() const
{
    // Null until KatalogLeisteAufbauen has run, as for the two getters below.
    return m_katalogLeiste ? m_katalogLeiste->navKataloge : nullptr;
}

db::Dataset *Tfrm_Hauptformular::KatalogNavigatorQuelle() const
{
    return m_katalogLeiste ? m_katalogLeiste->quelle() : nullptr;
}

QComboBox *Tfrm_Hauptformular::KatalogSortierung() const
{
    return m_katalogLeiste ? m_katalogLeiste->cbxKatalogSortierung : nullptr;
}

void Tfrm_Hauptformular::SchnellzugriffBeiAnmeldung()
{
    PrintButtonsBeiAnmeldung(this);
}

void Tfrm_Hauptformular::KleineHandlerVerbinden()
{
    // The filter is not stored because its constructor makes it a child of the tab widget. It
    // takes effect through KarteiWechselErlaubt, which is asked at each attempted change.
    if (m_kartei && m_kartei->Kartei)
        new mainwindow::TKarteiWechselFilter(m_kartei->Kartei, [this] { return KarteiWechselErlaubt(); });
    // "Zurück" frees the view that took the list's place.
    if (auto *zurueck = findChild<QToolButton *>(QStringLiteral("btnZurueck")))
        connect(zurueck, &QToolButton::clicked, this, [] {
            if (ModeSwitcher())
                ModeSwitcher()->FreeActiveForm();
        });
}

// The answer for TKarteiWechselFilter: false keeps the current page. The duplicate check comes
// first because it can end the new entry, and only what is left after that is worth checking for
// its state.
bool Tfrm_Hauptformular::KarteiWechselErlaubt()
{
    // A new student that duplicates an existing one is dealt with first (it may be cancelled).
    if (m_liste && !m_liste->DoppelteNeuaufnahmePruefen())
        return false;
    // Without a student object there is nothing to lose and the page may change.
    return !AktSchueler || AktSchueler->ZustandPruefen();
}
