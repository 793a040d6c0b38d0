/*
 * Edits one teacher's lessons in a school section in three grids (class lessons, lessons as
 * additional teacher, courses) and lists the students behind one row. The tables live in the data
 * module: loading detaches the grids, refills the tables and sets up the columns again. Edits stay
 * in those tables until a save, which first posts open rows and then hands the work to a storage
 * object. A student list works on its own table, and only if it was saved are the matching lessons
 * loaded again. Closing, refreshing and opening a student list first ask about unsaved changes.
 */
#include "masterdata/lehrerunterricht.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "core/util/schoolfunctions.h"
#include "masterdata/dml.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "ui/datagrid.h"
#include "ui/gridhelpers.h"
#include "ui/modalhook.h"

namespace {

bool rechtFuerUnterricht(int right)
{
    return MtnUser && MtnUser->Darf(right);
}

void gitterlinien(QWidget *form)
{
    if (TessilSettings)
        ui::SetGridLines(form, TessilSettings->FPrivateSettings.ColLines,
                         TessilSettings->FPrivateSettings.RowLines);
}

db::Dataset *lehrerDatenVon(TDML *dml)
{
    if (dml && dml->lehrerDaten)
        return dml->lehrerDaten;
    return DM1 ? DM1->qryLehrer : nullptr;
}

// A missing, closed or empty dataset and an unknown field all give an invalid QVariant, so callers
// can convert without checks: toLongLong then yields 0 and toString an empty text.
QVariant wertVon(const db::Dataset *d, const char *name)
{
    if (!d || !d->isActive() || d->isEmpty())
        return {};
    const db::Field *f = d->findField(QString::fromLatin1(name));
    return f ? f->value() : QVariant();
}

QString lehrerName(TDML *dml)
{
    const db::Dataset *l = lehrerDatenVon(dml);
    return wertVon(l, "Nachname").toString() + QStringLiteral(", ") + wertVon(l, "Vorname").toString();
}

// Builds the choices of a grid column from a query whose first column is the stored value and
// whose second is the text shown. A row (7, "D") stores 7 and shows D; a row (7, "") shows 7, so a
// stored value never appears as a blank line. With leerErlaubt a blank entry comes first, which
// lets the user clear the field. A failed query or a null connection leaves just that entry, or an
// empty list.
DataGrid::ValueList werteListe(db::Connection *con, const QString &sql, const QVariantList &params,
                               bool leerErlaubt)
{
    DataGrid::ValueList out;
    if (leerErlaubt)
        out.append({QString(), QString()});
    db::ResultSet rs;
    if (con && con->select(sql, rs, params))
        for (const QVariantList &r : std::as_const(rs.rows)) {
            const QString shown = r.value(1).toString();
            out.append({r.value(0).toString(), shown.isEmpty() ? r.value(0).toString() : shown});
        }
    return out;
}

// The object names, not the captions, are what navAktion searches for. They repeat in each of the
// three toolbars, so an action has to be looked up through its own bar. The course toolbar is
// built without the insert action, and there the lookup of actEinfuegen gives null.
QToolBar *navigator(QWidget *parent, const QString &name, bool mitEinfuegen)
{
    auto *bar = new QToolBar(parent);
    bar->setObjectName(name);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::pair<const char *, const char *> knoepfe[] = {{"actEinfuegen", "Einfügen"},
                                                             {"actLoeschen", "Löschen"},
                                                             {"actBearbeiten", "Bearbeiten"},
                                                             {"actSpeichern", "Übernehmen"},
                                                             {"actAbbrechen", "Abbrechen"}};
    for (const auto &[objekt, text] : knoepfe) {
        if (!mitEinfuegen && QLatin1String(objekt) == QLatin1String("actEinfuegen"))
            continue;
        QAction *a = bar->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(objekt));
    }
    return bar;
}

QAction *navAktion(QToolBar *bar, const char *name)
{
    return bar->findChild<QAction *>(QString::fromLatin1(name));
}

QLabel *hinweis(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

} // namespace

// ---------------------------------------------------------------- student list

TFrm_SchuelerLehrerUnterricht::TFrm_SchuelerLehrerUnterricht(db::Connection *connection, QWidget *parent)
    : QDialog(parent), m_liste(connection)
{
    setObjectName(QStringLiteral("Frm_SchuelerLehrerUnterricht"));
    setWindowTitle(QStringLiteral("Unterrichtete Schüler zeigen"));
    m_liste.hatRecht = rechtFuerUnterricht;
    auto *layout = new QVBoxLayout(this);
    lblTitel = new QLabel(this);
    lblTitel->setObjectName(QStringLiteral("lblTitel"));
    QFont f = lblTitel->font();
    f.setBold(true);
    lblTitel->setFont(f);
    layout->addWidget(lblTitel);
    lblHinweis =
        hinweis(QStringLiteral("Die Anzeige erfolgt in Unterrichtseinheiten (diese und die Kursart können "
                               "hier auch geändert werden)"),
                this);
    lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
    layout->addWidget(lblHinweis);
    grdSchueler = new DataGrid(this);
    grdSchueler->setObjectName(QStringLiteral("grdSchueler"));
    grdSchueler->setAllowedOperations(DataGrid::AllowUpdate);
    layout->addWidget(grdSchueler, 1);
    m_ds = new db::DataSource(m_liste.mdS, this);
    popup = new QMenu(this);
    QAction *uebertragen = popup->addAction(QStringLiteral("Aktuellen Wert auf alle Datensätze übertragen"));
    uebertragen->setObjectName(QStringLiteral("actWertUebertragen"));
    connect(uebertragen, &QAction::triggered, this, &TFrm_SchuelerLehrerUnterricht::WertUebertragenClick);
    grdSchueler->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdSchueler, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The entry belongs to the hours and course-kind columns of a changeable list.
        const db::Field *f = grdSchueler->fieldForColumn(grdSchueler->columnAt(pos.x()));
        if (m_liste.NurLesen() || grdSchueler->isReadOnly() || !f ||
            (f->fieldName() != QLatin1String("WStd") && f->fieldName() != QLatin1String("Kursart")))
            return;
        popup->popup(grdSchueler->viewport()->mapToGlobal(pos));
    });
    auto *unten = new QHBoxLayout;
    unten->addStretch();
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    unten->addWidget(btnSchliessen);
    layout->addLayout(unten);
    gitterlinien(this);
    resize(560, 460);
}

TFrm_SchuelerLehrerUnterricht::~TFrm_SchuelerLehrerUnterricht()
{
    // The list is a member and is destroyed before QDialog deletes its child widgets, so the grid
    // has to let go of the table while both still exist.
    grdSchueler->setDataset(nullptr);
}

void TFrm_SchuelerLehrerUnterricht::setTitel(const QString &text)
{
    lblTitel->setText(text);
}

// The keys, section and right check of the list have to be set through Liste() before this call.
// The grid is detached while the table is refilled and attached again before titles and choices
// are set.
void TFrm_SchuelerLehrerUnterricht::Laden()
{
    grdSchueler->setDataset(nullptr);
    m_liste.Laden();
    grdSchueler->setDataset(m_liste.mdS);
    grdSchueler->setColumnTitle(QStringLiteral("WStd"), QStringLiteral("Wochen-Zeiteinheiten"));
    grdSchueler->setValueList(
        QStringLiteral("Kursart"),
        werteListe(
            m_liste.connection(),
            QStringLiteral("select Kursart, InternBez from EigeneSchule_Kursart where Kursart is not null "
                           "order by Sortierung, Kursart"),
            {}, true));
    const bool nurLesen = m_liste.NurLesen() || !m_liste.hatRecht || !m_liste.hatRecht(95);
    grdSchueler->setReadOnly(nurLesen);
    if (m_liste.NurLesen())
        lblHinweis->setText(
            QStringLiteral("Die Anzeige erfolgt in Unterrichtseinheiten (Wochenstd. und Kursart "
                           "können hier nicht geändert werden)"));
    grdSchueler->horizontalHeader()->setStretchLastSection(true);
    grdSchueler->resizeColumnsToContents();
}

void TFrm_SchuelerLehrerUnterricht::WertUebertragenClick()
{
    if (grdSchueler->isReadOnly())
        return;
    // A value still being typed is taken into the row first, otherwise the old one would be copied
    // to the other rows.
    grdSchueler->commitPendingEditor();
    const db::Field *f = grdSchueler->selectedField();
    m_liste.AufAlleUebertragen(f && f->fieldName() == QLatin1String("WStd") ? QStringLiteral("WStd")
                                                                            : QStringLiteral("Kursart"));
}

// Decides the dialog result from the state of the list. Open input is posted first, since
// FModified would otherwise miss the last change. An unchanged or discarded list ends with
// Rejected, a saved one with Accepted, which tells SchuelerZeigen to reload. Cancel and a failed
// save return without calling QDialog::done, and that keeps the window open with its edits.
void TFrm_SchuelerLehrerUnterricht::done(int result)
{
    // Escape and the window's close button run the same question as "Schließen".
    Q_UNUSED(result);
    grdSchueler->commitPendingEditor();
    if (m_liste.mdS->isActive())
        m_liste.mdS->checkBrowseMode();
    if (!m_liste.FModified) {
        QDialog::done(Rejected);
        return;
    }
    switch (util::MessageDialog(QStringLiteral("Änderungen speichern?"), util::mtConfirmation,
                                util::mbYes | util::mbNo | util::mbCancel)) {
    case util::mrYes:
        if (!m_liste.Speichern()) {
            util::MessageDialog(m_liste.Fehler, util::mtError, util::mbOK);
            return;
        }
        QDialog::done(Accepted);
        return;
    case util::mrNo:
        QDialog::done(Rejected);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------- teaching dialog

TFrm_LehrerUnterricht::TFrm_LehrerUnterricht(TDML *dml, QWidget *parent) : QDialog(parent), m_dml(dml)
{
    setObjectName(QStringLiteral("Frm_LehrerUnterricht"));
    setWindowTitle(QStringLiteral("Unterrichtsverteilung"));
    // The grids and their notes scroll on a low screen; the close button stays in view.
    auto *aussen = new QVBoxLayout(this);
    auto *rollen = new QScrollArea(this);
    rollen->setObjectName(QStringLiteral("scrInhalt"));
    // With a resizable inner widget the area first shrinks the content to its minimum size and
    // scrolls only below that; the minimum height of 130 given to each grid below therefore keeps
    // the grids from being squeezed flat.
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    auto *inhalt = new QWidget(rollen);
    auto *layout = new QVBoxLayout(inhalt);
    layout->setContentsMargins(0, 0, 0, 0);
    rollen->setWidget(inhalt);
    aussen->addWidget(rollen, 1);

    auto *gbAbschnitt = new QGroupBox(QStringLiteral("Jahr und Abschnitt"), this);
    auto *abschnittZeile = new QHBoxLayout(gbAbschnitt);
    cbAbschnitt = new QComboBox(gbAbschnitt);
    cbAbschnitt->setObjectName(QStringLiteral("cbAbschnitt"));
    cbAbschnitt->setEditable(false);
    cbAbschnitt->setMinimumWidth(220);
    abschnittZeile->addWidget(cbAbschnitt);
    btnAktualisieren = new QPushButton(QStringLiteral("Anzeige aktualisieren"), gbAbschnitt);
    btnAktualisieren->setObjectName(QStringLiteral("btnAktualisieren"));
    btnAktualisieren->setEnabled(false);
    abschnittZeile->addWidget(btnAktualisieren);
    abschnittZeile->addStretch();
    layout->addWidget(gbAbschnitt);
    layout->addWidget(
        new QLabel(QStringLiteral("Die Anzeige (und evtl. Eingabe) erfolgt in 45-Min. Einheiten"), this));
    // QComboBox::activated comes only from a choice by the user. Filling the box or setting its
    // index in code therefore does not enable the refresh button.
    connect(cbAbschnitt, &QComboBox::activated, this, [this] { btnAktualisieren->setEnabled(true); });
    connect(btnAktualisieren, &QPushButton::clicked, this, &TFrm_LehrerUnterricht::AnzeigeAktualisierenClick);

    auto gitter = [this](const QString &name, QWidget *parent) {
        auto *g = new DataGrid(parent);
        g->setObjectName(name);
        // Without this policy the grid would not emit customContextMenuRequested, and the student
        // menu connected below would not open.
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->setMinimumHeight(130);
        return g;
    };
    auto *gbKlasse = new QGroupBox(QStringLiteral("Klassenbezogener Unterricht"), this);
    auto *klLayout = new QVBoxLayout(gbKlasse);
    klLayout->addWidget(hinweis(
        QStringLiteral(
            "Änderungen vorhandener Einträge werden nur für die Schüler der jeweiligen Klasse übernommen, "
            "bei denen "
            "das entsprechende Fach schon vorhanden ist. Neueingaben beim klassenbezogenen Unterricht werden "
            "dagegen für alle Schüler der jeweiligen Klasse übernommen (bei Zusatzkräften aber nur dann, "
            "wenn die "
            "jeweiligen Fächer schon existieren)."),
        gbKlasse));
    navKU = navigator(gbKlasse, QStringLiteral("navKU"), true);
    klLayout->addWidget(navKU);
    grdKU = gitter(QStringLiteral("grdKU"), gbKlasse);
    klLayout->addWidget(grdKU, 1);
    gbZusatzkraft = new QGroupBox(gbKlasse);
    gbZusatzkraft->setObjectName(QStringLiteral("gbZusatzkraft"));
    gbZusatzkraft->setFlat(true);
    auto *zkLayout = new QVBoxLayout(gbZusatzkraft);
    zkLayout->setContentsMargins(0, 0, 0, 0);
    navKZU = navigator(gbZusatzkraft, QStringLiteral("navKZU"), true);
    zkLayout->addWidget(navKZU);
    grdKZU = gitter(QStringLiteral("grdKZU"), gbZusatzkraft);
    zkLayout->addWidget(grdKZU, 1);
    klLayout->addWidget(gbZusatzkraft, 1);
    layout->addWidget(gbKlasse, 2);

    auto *gbKurs = new QGroupBox(QStringLiteral("Kursbezogener Unterricht"), this);
    auto *kuLayout = new QVBoxLayout(gbKurs);
    kuLayout->addWidget(hinweis(
        QStringLiteral(
            "Hier werden die Kurse angezeigt, bei denen eine Kursleiterfunktion vorliegt oder bei denen "
            "eine Betreuung zusätzlich zum Leiter/zur Leiterin des jeweiligen Kurses erfolgt. Geändert "
            "werden können hier nur die eigenen Wochenstunden der Lehrkraft; Neueingaben sind hier nicht "
            "möglich."),
        gbKurs));
    navZU = navigator(gbKurs, QStringLiteral("navZU"), false);
    kuLayout->addWidget(navZU);
    grdZU = gitter(QStringLiteral("grdZU"), gbKurs);
    kuLayout->addWidget(grdZU, 1);
    layout->addWidget(gbKurs, 1);
    layout->addWidget(
        hinweis(QStringLiteral("Hinweis: Nachkommastellen können darauf hindeuten, dass bei einigen "
                               "Schülern der Klasse unterschiedliche Wochenstunden eingetragen sind."),
                this));
    auto *unten = new QHBoxLayout;
    unten->addStretch();
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    unten->addWidget(btnSchliessen);
    aussen->addLayout(unten);

    // Ties each grid to its toolbar and its table, so that one loop can connect the same actions
    // for all three. The connected lambdas run long after the loop has ended and capture the
    // pointers by value.
    const std::tuple<DataGrid *, QToolBar *, db::MemTable *> teile[] = {
        {grdKU, navKU, m_dml->mdKU}, {grdKZU, navKZU, m_dml->mdKZU}, {grdZU, navZU, m_dml->mdZU}};
    for (const auto &[grid, nav, table] : teile) {
        db::MemTable *t = table;
        DataGrid *g = grid;
        if (QAction *a = navAktion(nav, "actEinfuegen"))
            connect(a, &QAction::triggered, this, [t, g] {
                if (!t->isActive())
                    t->createDataset();
                t->append();
                g->setFocus();
            });
        connect(navAktion(nav, "actLoeschen"), &QAction::triggered, this, [this, t] { ZeileLoeschen(t); });
        // WidgetShortcut limits the key to the grid that has the focus. With a window-wide context
        // the three equal shortcuts would be ambiguous and none of them would emit activated.
        auto *entf =
            new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), g, nullptr, nullptr, Qt::WidgetShortcut);
        connect(entf, &QShortcut::activated, this, [this, t, nav] {
            // The shortcut belongs to the grid and not to the toolbar, so the disabled state of
            // the toolbar, set when the right is missing, has to be checked here.
            if (nav->isEnabled())
                ZeileLoeschen(t);
        });
        connect(navAktion(nav, "actBearbeiten"), &QAction::triggered, this, [t] {
            if (t->isActive() && !t->isEmpty())
                t->edit();
        });
        connect(navAktion(nav, "actSpeichern"), &QAction::triggered, this, [t, g] {
            g->commitPendingEditor();
            if (t->isActive())
                t->checkBrowseMode();
        });
        connect(navAktion(nav, "actAbbrechen"), &QAction::triggered, this, [t] {
            if (t->isActive())
                t->cancel();
        });
        auto *menu = new QMenu(g);
        QAction *zeigen = menu->addAction(QStringLiteral("Schüler zeigen, die diesen Unterricht haben"));
        zeigen->setObjectName(QStringLiteral("actSchuelerZeigen"));
        connect(zeigen, &QAction::triggered, this, [this, t] { SchuelerZeigen(t); });
        connect(g, &QWidget::customContextMenuRequested, this, [this, g, t, menu](const QPoint &pos) {
            if (!t->isActive() || t->isEmpty())
                return;
            // Courses the teacher only shares offer no list.
            if (t == m_dml->mdZU && t->fieldByName(QStringLiteral("Modus"))->asString() == QLatin1String("Z"))
                return;
            menu->popup(g->viewport()->mapToGlobal(pos));
        });
    }
    FMitZusatzkraft = TessilSettings && TessilSettings->FSchulOptionen.TeamTeaching;
    gitterlinien(this);
    // A small screen (1366x768) shows the whole dialog with its button.
    const int verfuegbar = screen() ? screen()->availableGeometry().height() - 40 : 728;
    resize(820, std::clamp(verfuegbar, 300, 980));
}

TFrm_LehrerUnterricht::~TFrm_LehrerUnterricht()
{
    for (DataGrid *g : {grdKU, grdKZU, grdZU})
        g->setDataset(nullptr);
}

bool TFrm_LehrerUnterricht::mitZusatzkraft() const
{
    return FMitZusatzkraft;
}

qint64 TFrm_LehrerUnterricht::AusgewaehlterAbschnitt() const
{
    return cbAbschnitt->currentData().toLongLong();
}

void TFrm_LehrerUnterricht::abschnitteFuellen()
{
    cbAbschnitt->clear();
    db::ResultSet rs;
    db::Connection *con = m_dml->connection();
    if (!con ||
        !con->select(QStringLiteral("select ID, Jahr, Abschnitt from Schuljahresabschnitte order by Jahr, "
                                    "Abschnitt"),
                     rs))
        return;
    for (const QVariantList &r : std::as_const(rs.rows)) {
        const int jahr = r.value(1).toInt(), abschnitt = r.value(2).toInt();
        // The school names its first two sections; the others are told by their number.
        QString bez;
        // With a name entered, section 1 reads as the school year followed by that name. A section
        // 3 or 4, a blank name or a missing school object ends up with no name, and the short form
        // of year and number is used instead.
        if (EigeneSchuleObj && (abschnitt == 1 || abschnitt == 2))
            bez = abschnitt == 1 ? EigeneSchuleObj->BezAbschnitt1() : EigeneSchuleObj->BezAbschnitt2();
        const QString text = bez.trimmed().isEmpty() ? SchuljahrAbschnittKurz(jahr, abschnitt)
                                                     : SchuljahrText(jahr) + QLatin1Char(' ') + bez.trimmed();
        cbAbschnitt->addItem(text, r.value(0));
    }
}

// Sets up fields, choices and column order for tables that are already loaded, and binds the grids
// to them. It runs after each load, because setDataset(nullptr) has taken the grids off their
// tables and the class choices depend on the selected section.
void TFrm_LehrerUnterricht::gitterEinrichten()
{
    db::Connection *con = m_dml->connection();
    const qint64 sja = AusgewaehlterAbschnitt();
    const DataGrid::ValueList faecher = werteListe(
        con, QStringLiteral("select ID, FachKrz from EigeneSchule_Faecher order by Sortierung, FachKrz"), {},
        false);
    const DataGrid::ValueList klassen = werteListe(
        con,
        QStringLiteral("select ID, Klasse from Klassen where Schuljahresabschnitts_ID=? order by Klasse"),
        {sja}, false);
    DataGrid::ValueList kursarten{{QString(), QString()}};
    // The course kinds come from the table of the student module when it is filled, with the code
    // as both value and text. Otherwise they are queried. Both ways put a blank entry first, so
    // the kind can be cleared.
    if (DM2 && DM2->mdKursartAllg->isActive() && !DM2->mdKursartAllg->isEmpty()) {
        db::MemTable *k = DM2->mdKursartAllg;
        for (int r = 0; r < k->recordCount(); ++r) {
            const QString krz = k->rowValue(r, k->fieldIndex(QStringLiteral("InternKrz"))).toString();
            kursarten.append({krz, krz});
        }
    } else {
        kursarten =
            werteListe(con,
                       QStringLiteral("select distinct KursartAllg, KursartAllg from EigeneSchule_Kursart "
                                      "where KursartAllg is not null order by KursartAllg"),
                       {}, true);
    }
    const bool darf = m_dml->hatRecht && m_dml->hatRecht(95);
    // a refused value is named as its column is ("Wochenstunden", not "WStd")
    const auto benennen = [](db::Dataset *t, const char *feld, const char *titel) {
        // Only a label that still equals the field name is replaced, so a label set elsewhere
        // stays and repeated loads change nothing.
        if (db::Field *f = t->findField(QString::fromLatin1(feld)); f && f->displayLabel() == f->fieldName())
            f->setDisplayLabel(QString::fromUtf8(titel));
    };
    for (DataGrid *g : {grdKU, grdKZU}) {
        db::MemTable *t = g == grdKU ? m_dml->mdKU : m_dml->mdKZU;
        for (const auto &[feld, titel] :
             {std::pair{"Fach_ID", "Fach"}, std::pair{"Klasse_ID", "Klasse"},
              std::pair{"KursartAllg", "Kursart"}, std::pair{"WStd", "Wochenstunden"}})
            benennen(t, feld, titel);
        // Klasse and FachKrz repeat in text what the Klasse_ID and Fach_ID columns show through
        // their choices. Though hidden, both stay in the table, where SchuelerZeigen reads them
        // for its title.
        for (const char *f : {"Modified", "FSortierung", "Klasse", "FachKrz"})
            if (db::Field *fld = t->findField(QString::fromLatin1(f)))
                fld->setVisible(false);
        g->setDataset(t);
        g->setValueList(QStringLiteral("Fach_ID"), faecher);
        g->setValueList(QStringLiteral("Klasse_ID"), klassen);
        g->setValueList(QStringLiteral("KursartAllg"), kursarten);
        g->setColumnTitle(QStringLiteral("Fach_ID"), g == grdKU ? QStringLiteral("Fach (als Klassenlehrer)")
                                                                : QStringLiteral("Fach (als Zusatzkraft)"));
        g->setColumnTitle(QStringLiteral("Klasse_ID"), QStringLiteral("Klasse"));
        g->setColumnTitle(QStringLiteral("KursartAllg"), QStringLiteral("Kursart"));
        g->setColumnTitle(QStringLiteral("WStd"), QStringLiteral("Wochen-\nStunden"));
        // Shown in the order subject, class, course kind, hours.
        QHeaderView *h = g->horizontalHeader();
        // moveSection works on visual positions, and a move shifts other columns, so the current
        // position is looked up again each time. ziel advances only for a column that exists: if
        // KursartAllg were missing, WStd would take position 2 instead of 3.
        int ziel = 0;
        for (const char *f : {"Fach_ID", "Klasse_ID", "KursartAllg", "WStd"}) {
            const int spalte =
                g->datasetModel() ? g->datasetModel()->columnForField(QString::fromLatin1(f)) : -1;
            if (spalte >= 0)
                h->moveSection(h->visualIndex(spalte), ziel++);
        }
    }
    db::MemTable *zu = m_dml->mdZU;
    // Hidden does not mean unused: Modus decides whether a row offers a student list, and Kurs_ID
    // and Fach_ID tell that list which students to take.
    for (const char *f : {"Modified", "Kurs_ID", "Modus", "AnzahlW", "Jahrgang_ID", "KursartAllg", "Fach_ID"})
        if (db::Field *fld = zu->findField(QString::fromLatin1(f)))
            fld->setVisible(false);
    benennen(zu, "WStd", "Wochenstunden");
    benennen(zu, "Anteil", "Eigener Anteil (Std.)");
    grdZU->setDataset(zu);
    grdZU->setColumnTitle(QStringLiteral("WStd"), QStringLiteral("Wochen-\nStunden"));
    grdZU->setColumnTitle(QStringLiteral("Anteil"), QStringLiteral("Eigener\nAnteil (Std.)"));
    grdZU->setColumnTitle(QStringLiteral("Anzahl"), QStringLiteral("Belegt\nvon"));
    // Rows are never removed from the tables: Ctrl+Del marks them like the navigator does.
    grdZU->setAllowedOperations(DataGrid::AllowUpdate);
    grdKU->setAllowedOperations(darf ? (DataGrid::AllowInsert | DataGrid::AllowUpdate | DataGrid::AllowAppend)
                                     : 0);
    grdKZU->setAllowedOperations(grdKU->allowedOperations());
    for (DataGrid *g : {grdKU, grdKZU, grdZU}) {
        g->setReadOnly(!darf);
        g->horizontalHeader()->setMinimumHeight(36);
        g->resizeColumnsToContents();
        for (int c = 0; c < g->horizontalHeader()->count(); ++c)
            g->setColumnWidth(c, std::max(g->columnWidth(c), 90));
    }
    for (QToolBar *nav : {navKU, navKZU, navZU})
        nav->setEnabled(darf);
}

// Fills the tables for a whole section. All grids are detached first, so none shows a table while
// it is being refilled. mdKZU is opened empty when loading left it closed, since gitterEinrichten
// looks up its fields and binds a grid to it in any case.
void TFrm_LehrerUnterricht::laden(qint64 sja)
{
    for (DataGrid *g : {grdKU, grdKZU, grdZU})
        g->setDataset(nullptr);
    m_dml->KlassenUnterrichtHolen(sja, mitZusatzkraft());
    m_dml->ZusatzUnterrichtHolen(sja);
    if (!m_dml->mdKZU->isActive())
        m_dml->mdKZU->createDataset();
    gitterEinrichten();
}

// Prepares the dialog before it is shown: the sections have to be in the box before FAbschnittID
// can be found there, and the box has to show the section before laden has the class choices read
// for it.
void TFrm_LehrerUnterricht::Zeigen()
{
    abschnitteFuellen();
    const int i = cbAbschnitt->findData(FAbschnittID);
    cbAbschnitt->setCurrentIndex(i);
    btnAktualisieren->setEnabled(false);
    gbZusatzkraft->setVisible(mitZusatzkraft());
    setWindowTitle(QStringLiteral("Unterrichtsverteilung für ") + lehrerName(m_dml));
    laden(FAbschnittID);
}

// Brings all open input into the tables: first the text of the cell editors into the rows, then
// the rows themselves. Code that reads FModified or saves has to call this before, or the last
// typed value is missed. Closed tables are skipped.
void TFrm_LehrerUnterricht::zeilenPosten()
{
    for (DataGrid *g : {grdKU, grdKZU, grdZU})
        g->commitPendingEditor();
    for (db::MemTable *t : {m_dml->mdKU, m_dml->mdKZU, m_dml->mdZU})
        if (t->isActive())
            t->checkBrowseMode();
}

// True means the caller may go on: nothing was changed, the save worked, or the user answered No.
// Cancel and a failed save give false. A No leaves the edited rows and FModified as they are;
// nothing is undone here.
bool TFrm_LehrerUnterricht::SpeichernFragen()
{
    zeilenPosten();
    if (!m_dml->FModified)
        return true;
    switch (util::MessageDialog(QStringLiteral("Änderungen speichern?"), util::mtConfirmation,
                                util::mbYes | util::mbNo | util::mbCancel)) {
    case util::mrYes:
        return Speichern();
    case util::mrNo:
        return true;
    default:
        return false;
    }
}

// Posts open rows itself, so it does not depend on the caller having done so. A storage object
// made for this one call gets the settings and does the writing; its result is passed on, and
// SpeichernFragen and done decide by it whether to go on.
bool TFrm_LehrerUnterricht::Speichern()
{
    zeilenPosten();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TLehrerUnterrichtSpeicher speicher(m_dml, m_dml->connection());
    speicher.Dauer = EigeneSchuleObj ? EigeneSchuleObj->DauerUnterrichtseinheit() : 45;
    speicher.AktuellerAbschnitt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    speicher.AbschnittText = cbAbschnitt->currentText();
    speicher.MitZusatzkraft = mitZusatzkraft();
    speicher.hatRecht = m_dml->hatRecht;
    const bool ok =
        speicher.Speichern(wertVon(lehrerDatenVon(m_dml), "ID").toLongLong(), AusgewaehlterAbschnitt());
    QApplication::restoreOverrideCursor();
    // The messages appear after the wait cursor is gone and whatever ok says, so entries left by a
    // successful save are shown too.
    if (!speicher.Fehler.isEmpty())
        util::ShowMessageList(speicher.Fehler, QStringLiteral("Fehler"));
    // Kept for LehrerUnterrichtZeigen: a later close without new changes ends with Rejected
    // although something was written.
    if (ok)
        FGespeichert = true;
    return ok;
}

// Loading replaces the rows in the tables, so the question comes first. On Cancel or a failed save
// the old rows stay and the button remains enabled.
void TFrm_LehrerUnterricht::AnzeigeAktualisierenClick()
{
    if (!SpeichernFragen())
        return;
    laden(AusgewaehlterAbschnitt());
    btnAktualisieren->setEnabled(false);
}

// Marks the current row for removal instead of taking it out of the table: Modified becomes D, and
// the posted row waits there for the next save. The table only decides the wording of the
// question.
void TFrm_LehrerUnterricht::ZeileLoeschen(db::MemTable *t)
{
    if (!t->isActive() || t->isEmpty())
        return;
    QString frage;
    if (t == m_dml->mdKU)
        frage = QStringLiteral(
            "Datensatz löschen? Die Leistungsdaten bleiben erhalten, es wird nur der Eintrag der "
            "Lehrkraft gelöscht.");
    else if (t == m_dml->mdKZU)
        frage = QStringLiteral(
            "Datensatz löschen? Die Leistungsdaten bleiben erhalten, es wird nur der Eintrag der "
            "Zusatzkraft gelöscht.");
    else
        frage = QStringLiteral(
            "Datensatz löschen? Der Kurs und die Leistungsdaten bleiben erhalten, es wird nur der "
            "Eintrag der Lehrkraft gelöscht.");
    if (util::MessageDialog(frage, util::mtConfirmation, util::mbOK | util::mbCancel) != util::mrOk)
        return;
    if (t->state() == db::DatasetState::Insert) {
        // A row not yet posted has nothing to undo in the database.
        t->cancel();
        return;
    }
    // An edit still open is posted first, so that the mark is set in an edit of its own.
    t->checkBrowseMode();
    t->edit();
    t->fieldByName(QStringLiteral("Modified"))->setValue(QStringLiteral("D"));
    t->post();
}

// Opens the list of students behind the current row. Unsaved changes are dealt with first, and a
// Cancel there ends the call. The row's table decides which keys the list gets: course rows go by
// course, class rows by class, with the teacher entered either as teacher or as additional
// teacher.
void TFrm_LehrerUnterricht::SchuelerZeigen(db::MemTable *t)
{
    if (!t->isActive() || t->isEmpty())
        return;
    // Posting and saving can move the current row, so it is remembered here and restored only if
    // the bookmark is still valid.
    const db::Bookmark zeile = t->bookmark();
    if (!SpeichernFragen())
        return;
    if (t->bookmarkValid(zeile))
        t->gotoBookmark(zeile);
    if (t->isEmpty())
        return;
    const bool kurs = t == m_dml->mdZU;
    if (kurs && t->fieldByName(QStringLiteral("Modus"))->asString() == QLatin1String("Z"))
        return;
    const qint64 sja = AusgewaehlterAbschnitt();
    const qint64 lehrer = wertVon(lehrerDatenVon(m_dml), "ID").toLongLong();
    db::Connection *con = m_dml->connection();
    const int n =
        con ? con->scalar(QStringLiteral("select Abschnitt from Schuljahresabschnitte where ID=?"), {sja})
                  .toInt()
            : 0;
    const int anzahl = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2;
    // Section 1 counts as early in any case; when the school has four sections, section 2 does
    // too. With two sections, section 2 gives false.
    const bool frueh = n == 1 || (anzahl == 4 && n <= 2);

    TFrm_SchuelerLehrerUnterricht f(con, this);
    TSchuelerUnterrichtListe &l = f.Liste();
    l.hatRecht = m_dml->hatRecht;
    l.FAbschnittID = sja;
    l.FMitEpochU = frueh;
    l.FFach_ID = t->fieldByName(QStringLiteral("Fach_ID"))->value().toLongLong();
    QString titel = lehrerName(m_dml);
    if (kurs) {
        l.FLehrer_ID = lehrer;
        l.FKurs_ID = t->fieldByName(QStringLiteral("Kurs_ID"))->value().toLongLong();
        titel +=
            QStringLiteral(" (als Kursleiter),  Kurs: ") + t->fieldByName(QStringLiteral("Kurs"))->asString();
    } else {
        l.FKlassen_ID = t->fieldByName(QStringLiteral("Klasse_ID"))->value().toLongLong();
        QString fachKrz = t->fieldByName(QStringLiteral("FachKrz"))->asString();
        if (fachKrz.isEmpty() && con)
            fachKrz = con->scalar(QStringLiteral("select FachKrz from EigeneSchule_Faecher where ID=?"),
                                  {l.FFach_ID})
                          .toString();
        const QString fachKlasse = QStringLiteral("  Fach: ") + fachKrz + QStringLiteral(", Klasse: ") +
                                   t->fieldByName(QStringLiteral("Klasse"))->asString();
        // The same teacher ID goes into one of two fields: FLehrer_ID for a row of mdKU,
        // FZusatzkraft_ID for one of mdKZU. The other field is left at its default.
        if (t == m_dml->mdKU) {
            l.FLehrer_ID = lehrer;
            titel += fachKlasse;
        } else {
            l.FZusatzkraft_ID = lehrer;
            titel += QStringLiteral(" (als Zusatzkraft),") + fachKlasse;
        }
    }
    f.setTitel(titel);
    f.Laden();
    if (ui::execModal(&f) != QDialog::Accepted)
        return;
    for (DataGrid *g : {grdKU, grdKZU, grdZU})
        g->setDataset(nullptr);
    // Only the side the row came from is loaded again, courses or class lessons. gitterEinrichten
    // then binds all three grids, as all were detached above.
    if (kurs)
        m_dml->ZusatzUnterrichtHolen(sja);
    else
        m_dml->KlassenUnterrichtHolen(sja, mitZusatzkraft());
    gitterEinrichten();
}

// The same rules as in the student list, here with FModified of the data module. SpeichernFragen
// is not used because it answers true for both a saved Yes and a No, while closing needs Accepted
// for the one and Rejected for the other.
void TFrm_LehrerUnterricht::done(int result)
{
    // Escape and the window's close button run the same question as "Schließen".
    Q_UNUSED(result);
    zeilenPosten();
    if (!m_dml->FModified) {
        QDialog::done(Rejected);
        return;
    }
    switch (util::MessageDialog(QStringLiteral("Änderungen speichern?"), util::mtConfirmation,
                                util::mbYes | util::mbNo | util::mbCancel)) {
    case util::mrYes:
        if (Speichern())
            QDialog::done(Accepted);
        return;
    case util::mrNo:
        QDialog::done(Rejected);
        return;
    default:
        return;
    }
}

// True tells the caller that lessons were written and that its own display may be out of date. The
// section has to be set before Zeigen, which loads the tables; the dialog lives on the stack and
// is gone on return. Without the data module nothing is shown and the result is false.
bool LehrerUnterrichtZeigen(qint64 abschnittId, QWidget *parent)
{
    if (!DML)
        return false;
    TFrm_LehrerUnterricht f(DML, parent);
    f.FAbschnittID = abschnittId;
    f.Zeigen();
    const int ergebnis = ui::execModal(&f);
    // Saved through the refresh or the student list counts as well: the hours changed.
    return ergebnis == QDialog::Accepted || f.FGespeichert;
}
