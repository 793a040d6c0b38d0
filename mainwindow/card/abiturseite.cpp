/*
 * Builds and runs the Abitur page of the student card: a grid on the student's exam-subject rows,
 * fields bound to his Abitur row, and the commands that calculate from both. Einrichten ties the
 * page to the data module, after which AbiturSeiteAnpassen shows a student and settles what may be
 * edited. The calculating commands check the right to write, hold m_laeuft through a Lauf object,
 * leave the work to the engine or the student's objects, and then read both datasets again.
 * Entries in the grid arrive in eingabe, double clicks in Doppelklick.
 */
#include "mainwindow/card/abiturseite.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/abiturregeln.h"
#include "mainwindow/card/aktabschnittfelder.h"
#include "mainwindow/layoutregeln.h"
#include "mainwindow/modusumgebung.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/lehrerbearbeitenfelder.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/markierteschueler.h"
#include "students/schueler.h"
#include "students/schuelerabifaecher.h"
#include "students/schuelerabitur.h"
#include "ui/datagrid.h"
#include "ui/formhelpers.h"
#include "ui/gridhelpers.h"
#include "ui/msgdialog.h"
#include "upperschool/abitur.h"

namespace mainwindow {

namespace {

const QString kAsKeinRecht = QStringLiteral("Sie dürfen die Leistungsdaten dieses Schülers nicht ändern.");

// Columns of the grid in their order; the grid shows no other.
const char *const kAsSpalten[] = {"FachKrz",          "KursartAllgAnz",   "PS12_1",           "PS12_2",
                                "PS13_1",           "PS13_2",           "P_FA",             "AbiFach",
                                "Zulassung",        "Durchschnitt",     "AbiPruefErgebnis", "Zwischenstand",
                                "MdlPflichtPruefung", "MdlBestPruefung", "MdlFreiwPruefung", "MdlPruefFolge",
                                "MdlPruefErgebnis", "AbiErgebnis"};
// Columns the grid never writes, whatever the field allows.
const QStringList kAsNurLesen{QStringLiteral("FACHKRZ"),        QStringLiteral("KURSARTALLGANZ"),
                            QStringLiteral("PS12_1"),         QStringLiteral("PS12_2"),
                            QStringLiteral("PS13_1"),         QStringLiteral("PS13_2"),
                            QStringLiteral("ABIFACH"),        QStringLiteral("MDLBESTPRUEFUNG"),
                            QStringLiteral("MDLFREIWPRUEFUNG"), QStringLiteral("MDLPFLICHTPRUEFUNG")};
// What the cell colours read of a row.
const char *const kAsStilFelder[] = {"P12_1", "P12_2", "P13_1", "P13_2", "H12_1", "H12_2", "H13_1",
                                   "H13_2", "R12_1", "R12_2", "R13_1", "R13_2", "S12_1", "S12_2",
                                   "S13_1", "S13_2", "AbiFach", "FaecherFarbe", "Zwischenstand",
                                   "R_FA"};

// Gives an empty text for a missing, closed or empty dataset, an unknown field and a null value
// alike. Callers can therefore compare the result directly, but cannot tell these cases apart.
QString asFeld(db::Dataset *d, const char *name)
{
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(QString::fromLatin1(name)) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

void asMeldung(const QString &text, ui::MsgDlgType art)
{
    ui::MessageDialog(text, art, ui::mbOK);
}

} // namespace

TAbiturSeite::TAbiturSeite(QWidget *seite) : TKarteiSeitenInhalt(seite)
{
    setObjectName(QStringLiteral("pnlAbitur"));
    auto *haupt = new QVBoxLayout(this);
    haupt->setContentsMargins(4, 4, 4, 4);

    // --- commands
    auto *leiste = new QHBoxLayout;
    // Writes the new action into the member passed by reference, names it and connects it; with
    // `knopf` it also gets a button in the command row. The button's name drops the first four
    // characters, so Act_ABI_LD_Holen becomes btnABI_LD_Holen.
    const auto aktion = [this, leiste](QAction *&a, const char *name, const QString &text, auto fn, bool knopf) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        if (knopf) {
            auto *b = new QToolButton(this);
            b->setObjectName(QStringLiteral("btn") + QString::fromLatin1(name).mid(4));
            b->setDefaultAction(a);
            leiste->addWidget(b);
        }
    };
    aktion(Act_ABI_LD_Holen, "Act_ABI_LD_Holen", QStringLiteral("Leistungsdaten holen"),
           [this] { LeistungsdatenHolen(); }, true);
    aktion(Act_ABI_Kurse_Markieren, "Act_ABI_Kurse_Markieren", QStringLiteral("Kurse algorithmisch markieren"),
           [this] { KurseMarkieren(); }, true);
    aktion(Act_ABI_Zulassung_Berechnen, "Act_ABI_Zulassung_Berechnen", QStringLiteral("Zulassung berechnen"),
           [this] { ZulassungBerechnen(); }, true);
    aktion(Act_ABI_MdlPruefungen_Festlegen, "Act_ABI_MdlPruefungen_Festlegen",
           QStringLiteral("Mdl. Prüfungen festlegen"), [this] { MdlPruefungenFestlegen(); }, true);
    aktion(Act_ABI_Gesamtergebnis_Berechnen, "Act_ABI_Gesamtergebnis_Berechnen",
           QStringLiteral("Gesamtergebnis berechnen"), [this] { GesamtergebnisBerechnen(); }, true);
    aktion(mniAbiInfo, "mniAbiInfo", QStringLiteral("Info"), [this] { LegendeZeigen(); }, true);
    // This action and the next get no button; they are reached through the context menu, because
    // they act on the cell selected in the grid.
    aktion(Act_Abi_FachInAbiZeugnis, "Act_Abi_FachInAbiZeugnis", QStringLiteral("Fach in Abiturzeugnis ausgeben"),
           [this] { InAbiZeugnis(true); }, false);
    aktion(Act_Abi_FachNichtInAbiZeugnis, "Act_Abi_FachNichtInAbiZeugnis",
           QStringLiteral("Nicht in Abiturzeugnis ausgeben"), [this] { InAbiZeugnis(false); }, false);
    leiste->addStretch(1);
    haupt->addLayout(leiste);

    auto *mitte = new QHBoxLayout;
    haupt->addLayout(mitte, 1);

    // --- left: options, project course, special learning achievement, further data, absences
    // (filled once the central module is there: the fields are bound to its data source)
    layAbiLinks = new QWidget(this);
    layAbiLinks->setObjectName(QStringLiteral("layAbiLinks"));
    layAbiLinks->setFixedWidth(410);
    mitte->addWidget(layAbiLinks);

    // --- right: the subject grid with its footer and the evaluation below
    auto *rechts = new QVBoxLayout;
    gbAbiFaecher = new QGroupBox(QStringLiteral("Abiturfächer"), this);
    gbAbiFaecher->setObjectName(QStringLiteral("gbAbiFaecher"));
    auto *gitterLay = new QVBoxLayout(gbAbiFaecher);
    gitterLay->setContentsMargins(4, 4, 4, 4);
    grdAbitur = new DataGrid(gbAbiFaecher);
    grdAbitur->setObjectName(QStringLiteral("grdAbitur"));
    grdAbitur->setToggleOnClick(false);
    grdAbitur->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter lets eventFilter see the grid's keys before the grid handles them.
    grdAbitur->installEventFilter(this);
    gitterLay->addWidget(grdAbitur, 1);
    auto *fuss = new QHBoxLayout;
    const auto fussLabel = [this, fuss](QLabel *&l, const char *name) {
        l = new QLabel(gbAbiFaecher);
        l->setObjectName(QString::fromLatin1(name));
        l->setAutoFillBackground(true);
        l->setMargin(2);
        fuss->addWidget(l);
    };
    fussLabel(lblFussZulassung, "lblFussZulassung");
    fussLabel(lblFussZwischenstand, "lblFussZwischenstand");
    fussLabel(lblFussAbiErgebnis, "lblFussAbiErgebnis");
    fuss->addStretch(1);
    gitterLay->addLayout(fuss);
    rechts->addWidget(gbAbiFaecher, 1);

    pumAbitur = new QMenu(this);
    pumAbitur->setObjectName(QStringLiteral("pumAbitur"));
    pumAbitur->addAction(Act_Abi_FachInAbiZeugnis);
    pumAbitur->addAction(Act_Abi_FachNichtInAbiZeugnis);
    pumAbitur->addSeparator();
    pumAbitur->addAction(mniAbiInfo);
    // The position arrives in the coordinates of the viewport, not of the grid with its headers,
    // so it has to be mapped from the viewport for the menu to open under the mouse.
    connect(grdAbitur, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { pumAbitur->popup(grdAbitur->viewport()->mapToGlobal(p)); });

    gbAbiAuswertung = new QGroupBox(QStringLiteral("Auswertung"), this);
    gbAbiAuswertung->setObjectName(QStringLiteral("gbAbiAuswertung"));
    rechts->addWidget(gbAbiAuswertung);
    mitte->addLayout(rechts, 1);

    connect(grdAbitur, &QAbstractItemView::doubleClicked, this, [this] { Doppelklick(); });
    // The grid calls back here for the look of each cell and for each entry. For an entry, true
    // means the page has dealt with it, false lets the grid write the value itself.
    grdAbitur->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &o) { zellStil(row, column, o); };
    grdAbitur->OnUpdateData = [this](int row, int column, const QVariant &wert) { return eingabe(row, column, wert); };
}

TAbiturSeite::~TAbiturSeite() = default;

// Builds the bound fields on the left and in the evaluation box, and can run again when Einrichten
// meets another data module. Everything from the earlier build goes first, so pointers to these
// controls must not be kept across a call.
void TAbiturSeite::felderAufbauen()
{
    // Deleting the direct children takes the nested fields along. The layouts are deleted
    // separately because a widget that still has a layout does not accept a new one.
    qDeleteAll(layAbiLinks->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete layAbiLinks->layout();
    qDeleteAll(gbAbiAuswertung->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete gbAbiAuswertung->layout();
    // The map holds pointers to the fields just deleted, so it is emptied before `zahl` fills it
    // again.
    Markierbar.clear();
    delete m_felder;
    auto *links = new QVBoxLayout(layAbiLinks);
    links->setContentsMargins(0, 0, 0, 0);
    // Creates a titled group box, stores it in the given member and returns its form layout. The
    // caller still has to add the box to a layout.
    const auto box = [this](QGroupBox *&g, const char *name, const QString &titel, QWidget *eltern) {
        g = new QGroupBox(titel, eltern);
        g->setObjectName(QString::fromLatin1(name));
        auto *f = new QFormLayout(g);
        f->setContentsMargins(6, 4, 6, 4);
        return f;
    };
    m_felder = new TFeldBinder(DM2 ? DM2->dsSchuelerAbitur : nullptr, this);
    m_felder->setStehenLassen(true); // the next student's row follows within the same change
    QFormLayout *opt = box(gbAbiOptionen, "gbAbiOptionen", QStringLiteral("Optionen"), layAbiLinks);
    chbxAbiFehlerIgnorieren =
        new QCheckBox(QStringLiteral("Belegungs- und Markierungsfehler bei Zulassung ignorieren"), gbAbiOptionen);
    chbxAbiFehlerIgnorieren->setObjectName(QStringLiteral("chbxAbiFehlerIgnorieren"));
    chbxAbiAuto = new QCheckBox(QStringLiteral("Zulassungsberechnung automatisch"), gbAbiOptionen);
    chbxAbiAuto->setObjectName(QStringLiteral("chbxAbiAuto"));
    opt->addRow(chbxAbiFehlerIgnorieren);
    opt->addRow(chbxAbiAuto);
    m_fs2 = m_felder->check(QStringLiteral("FS2_SekI_Manuell"),
                            QStringLiteral("2. Fremdsprache in Sek. I manuell geprüft"), gbAbiOptionen);
    m_fs2->setObjectName(QStringLiteral("chbxFS2_SekI_Manuell"));
    opt->addRow(m_fs2);
    links->addWidget(gbAbiOptionen);

    QFormLayout *pjk = box(gbAbiPJK, "gbAbiPJK", QStringLiteral("Projektkurs"), layAbiLinks);
    auto *thema = new QHBoxLayout;
    QLineEdit *edThema = m_felder->text(QStringLiteral("Thema_PJK"), gbAbiPJK);
    edThema->setObjectName(QStringLiteral("edAbiPJKThema"));
    m_felder->setReadOnly(QStringLiteral("Thema_PJK"), true);
    btnInfoPJK_Thema = new QPushButton(QStringLiteral("i"), gbAbiPJK);
    btnInfoPJK_Thema->setObjectName(QStringLiteral("btnInfoPJK_Thema"));
    btnInfoPJK_Thema->setFixedWidth(26);
    connect(btnInfoPJK_Thema, &QPushButton::clicked, this, [this] { ProjektkursHinweis(); });
    // the topic from the project course's subject remark, by the group engine for this student
    btnPJKThema = new QPushButton(QStringLiteral("Thema ermitteln"), gbAbiPJK);
    btnPJKThema->setObjectName(QStringLiteral("btnPJKThema"));
    // Visibility is decided once, when the fields are built: the button shows only if a dialog is
    // registered under that group by then.
    btnPJKThema->setVisible(StartDialogRegistriert(QString::fromLatin1(GruppeThemaProjektkurs)));
    connect(btnPJKThema, &QPushButton::clicked, this, [this] { ProjektkursThemaErmitteln(); });
    thema->addWidget(edThema, 1);
    thema->addWidget(btnPJKThema);
    thema->addWidget(btnInfoPJK_Thema);
    auto *lblThema = new QLabel(QStringLiteral("Thema Projektkurs"), gbAbiPJK);
    lblThema->setObjectName(QStringLiteral("lblAbiPJKThema"));
    pjk->addRow(lblThema, thema);
    links->addWidget(gbAbiPJK);

    QFormLayout *bll = box(gbAbiBLL, "gbAbiBLL", QStringLiteral("Besondere Lernleistung"), layAbiLinks);
    // captions above their fields: beside the long topic caption the kind's choice was cut off
    // ("ProjektKurs ist bes. Lern")
    bll->setRowWrapPolicy(QFormLayout::WrapAllRows);
    QComboBox *bllArt = m_felder->auswahl(QStringLiteral("BLL_Art"),
                                          {{QStringLiteral("K"), QStringLiteral("Keine")},
                                           {QStringLiteral("P"), QStringLiteral("ProjektKurs ist bes. Lernleistung")},
                                           {QStringLiteral("E"), QStringLiteral("externe bes. Lernleistung")}},
                                          gbAbiBLL);
    bllArt->setObjectName(QStringLiteral("cbxBLL_Art"));
    bll->addRow(QStringLiteral("Besondere Lernleistung"), bllArt);
    m_bllPunkte = m_felder->text(QStringLiteral("BLL_Punkte"), gbAbiBLL);
    m_bllPunkte->setObjectName(QStringLiteral("edBLL_Punkte"));
    m_lblBllPunkte = new QLabel(QStringLiteral("Punkte"), gbAbiBLL);
    bll->addRow(m_lblBllPunkte, m_bllPunkte);
    m_bllThema = m_felder->text(QStringLiteral("Thema_BLL"), gbAbiBLL);
    m_bllThema->setObjectName(QStringLiteral("edThema_BLL"));
    m_lblBllThema = new QLabel(QStringLiteral("Thema der besonderen Lernleistung"), gbAbiBLL);
    bll->addRow(m_lblBllThema, m_bllThema);
    links->addWidget(gbAbiBLL);

    QFormLayout *weitere = box(gbAbiWeitere, "gbAbiWeitere", QStringLiteral("Weitere Angaben"), layAbiLinks);
    QComboBox *sj = m_felder->liste(QStringLiteral("Schuljahresabschnitts_ID"),
                                    DM1 ? DM1->qrySchuljahresabschnitte : nullptr, QStringLiteral("ID"),
                                    QStringLiteral("SchuljahrText"), gbAbiWeitere, QString());
    sj->setObjectName(QStringLiteral("lcbxAbiSchuljahr"));
    weitere->addRow(QStringLiteral("Schuljahr"), sj);
    links->addWidget(gbAbiWeitere);

    QFormLayout *fehl = box(gbAbiFehlstunden, "gbAbiFehlstunden", QStringLiteral("Fehlstunden"), layAbiLinks);
    // Both figures are display only; they change through FehlstundenAktualisieren, which has them
    // calculated and then reads the row again.
    for (const auto &[feld, text] : {std::pair{"FehlStd", "Gesamtzahl"}, {"uFehlStd", "Unentschuldigt"}}) {
        QLineEdit *e = m_felder->text(QString::fromLatin1(feld), gbAbiFehlstunden);
        e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(feld));
        m_felder->setReadOnly(QString::fromLatin1(feld), true);
        fehl->addRow(QString::fromUtf8(text), e);
    }
    btnFehlstundenAktualisieren = new QPushButton(QStringLiteral("Aktualisieren"), gbAbiFehlstunden);
    btnFehlstundenAktualisieren->setObjectName(QStringLiteral("btnAbiFehlstundenAktualisieren"));
    connect(btnFehlstundenAktualisieren, &QPushButton::clicked, this, [this] { FehlstundenAktualisieren(); });
    fehl->addRow(btnFehlstundenAktualisieren);
    gbAbiFehlstunden->setVisible(false); // the box stays hidden
    links->addWidget(gbAbiFehlstunden);
    links->addStretch(1);

    auto *auswertung = new QHBoxLayout(gbAbiAuswertung);
    // Adds a titled box to the evaluation row and returns it with its form, since `zahl` needs the
    // box as parent and the form for the labelled line.
    const auto block = [this, auswertung](const char *name, const QString &titel) {
        auto *g = new QGroupBox(titel, gbAbiAuswertung);
        g->setObjectName(QString::fromLatin1(name));
        auto *f = new QFormLayout(g);
        f->setContentsMargins(6, 4, 6, 4);
        auswertung->addWidget(g);
        return std::pair{g, f};
    };
    // Creates a read-only figure and enters it in Markierbar under its field name.
    // AbiturAnzeigeAktualisieren looks the controls up by the names that AbiturRoteMarkierungen
    // returns, such as Kurse_I, so renaming a field here also means changing the rule's key.
    const auto zahl = [this](QGroupBox *g, QFormLayout *f, const char *feld, const char *text) {
        QLineEdit *e = m_felder->text(QString::fromLatin1(feld), g);
        e->setObjectName(QStringLiteral("ed") + QString::fromLatin1(feld));
        m_felder->setReadOnly(QString::fromLatin1(feld), true);
        m_felder->nurAnzeige(e);
        e->setMaximumWidth(90);
        f->addRow(QString::fromUtf8(text), e);
        Markierbar.insert(QString::fromLatin1(feld), e);
    };
    {
        auto [g, f] = block("gbAbiBlock1", QStringLiteral("Block I"));
        zahl(g, f, "Kurse_I", "Kurse");
        zahl(g, f, "Defizite_I", "Defizite");
        zahl(g, f, "LK_Defizite_I", "davon LK");
        zahl(g, f, "Punktsumme_I", "norm. Punktsumme");
        zahl(g, f, "Durchschnitt_I", "Durchschnitt");
    }
    {
        auto [g, f] = block("gbAbiBlock2", QStringLiteral("Block II"));
        // The stored codes are what the rest of the page tests: "+" opens the oral exams and the
        // overall result, while "-" and "R" turn the box red. The blank choice stands for a
        // student without a decision.
        cbxAbiZugelassen = m_felder->auswahl(QStringLiteral("Zugelassen"),
                                             {{QString(), QString()},
                                              {QStringLiteral("+"), QStringLiteral("Ja")},
                                              {QStringLiteral("-"), QStringLiteral("Nein")},
                                              {QStringLiteral("R"), QStringLiteral("Rücktritt")}},
                                             g);
        cbxAbiZugelassen->setObjectName(QStringLiteral("cbxAbiZugelassen"));
        f->addRow(QStringLiteral("Zulassung"), cbxAbiZugelassen);
        // This box is entered under its control name, not under its field Zugelassen, because the
        // marking rule uses that name for it.
        Markierbar.insert(QStringLiteral("cbxAbiZugelassen"), cbxAbiZugelassen);
        zahl(g, f, "Defizite_II", "Defizite");
        zahl(g, f, "LK_Defizite_II", "davon LK");
        zahl(g, f, "Punktsumme_II", "Punktsumme");
        btnFreiwRuecktritt = new QPushButton(QStringLiteral("Freiw. Rücktritt"), g);
        btnFreiwRuecktritt->setObjectName(QStringLiteral("btnFreiwRuecktritt"));
        connect(btnFreiwRuecktritt, &QPushButton::clicked, this, [this] { FreiwilligerRuecktritt(); });
        f->addRow(QString(), btnFreiwRuecktritt);
    }
    {
        auto [g, f] = block("gbAbiErgebnis", QStringLiteral("Abitur"));
        zahl(g, f, "PruefungBestandenText", "Bestanden");
        zahl(g, f, "GesamtPunktzahl", "Punktsumme");
        zahl(g, f, "Note", "Note");
        zahl(g, f, "Notensprung", "Notensprung ab Punkte");
    }
    // the shown figures follow the admission and the kind of the special achievement, once per
    // shown record however many of the two boxes the record changes
    for (QComboBox *c : {bllArt, cbxAbiZugelassen})
        connect(c, &QComboBox::currentIndexChanged, this, [this] {
            // While the binder is reading a record the refresh is only noted. A record that
            // changes both boxes then causes one refresh from `angezeigt` instead of two with
            // half-read fields; a change by the user refreshes at once.
            if (m_felder && m_felder->liest())
                m_anzeigeFaellig = true;
            else
                AbiturAnzeigeAktualisieren();
        });
    connect(m_felder, &TFeldBinder::angezeigt, this, [this] {
        // The exchange clears the note as it reads it, so a record that changed neither box brings
        // no refresh.
        if (std::exchange(m_anzeigeFaellig, false))
            AbiturAnzeigeAktualisieren();
    });
    // a kind of special achievement other than the stored one resets the results
    connect(bllArt, &QComboBox::activated, this,
            [this, bllArt](int i) { BLLArtGewaehlt(bllArt->itemData(i).toString()); });
}

// Ties the page to the card and to the current data module. Without DM2 only the card is
// remembered, and the fields and the grid's dataset stay as they are.
void TAbiturSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    if (!DM2)
        return;
    // The fields are bound to the data source of one DM2 object. They are rebuilt only when that
    // object changes; otherwise the existing controls stay.
    if (m_felderDM != DM2) {
        m_felderDM = DM2;
        felderAufbauen();
    }
    grdAbitur->setDataset(DM2->qrySchuelerAbiFaecher);
    // The cached column numbers belong to the former model and must not be used on the new one.
    m_stilSpaltenGelesen = false;
    if (auto *m = grdAbitur->datasetModel()) {
        // A reset can bring other columns, so the positions that zellStil remembers are dropped
        // before the columns are arranged and the footer is summed.
        connect(m, &QAbstractItemModel::modelReset, this, [this] {
            m_stilSpaltenGelesen = false;
            spaltenEinrichten();
            fussZeileBerechnen();
        });
        // The next student's rows under the same columns: the header stays, the footer follows
        // once, when the page shows itself after the change or else from the event loop.
        connect(m, &db::DatasetModel::rowsReplaced, this, [this] {
            // The first notice sets the flag and queues one calculation; further notices before it
            // runs return here, so several replacements cost one sum.
            if (std::exchange(m_fussFaellig, true))
                return;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // fussZeileBerechnen clears the flag. If the page or FussText has already
                    // summed the rows by now, the queued call has nothing left to do.
                    if (m_fussFaellig)
                        fussZeileBerechnen();
                },
                Qt::QueuedConnection);
        });
    }
    spaltenEinrichten();
}

// Returning true keeps the key from the grid. Only key presses sent to the grid itself are
// handled, and everything else goes on to the base class.
bool TAbiturSeite::eventFilter(QObject *o, QEvent *e)
{
    if (o == grdAbitur && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Delete) { // an open editor gets its own keys
            // The key is used up even when nothing could be cleared, so the grid does not act on
            // Delete by itself.
            EntfernenTaste();
            return true;
        }
        // Enter goes on to the next cell as Tab does
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            // The substitute event passes through this filter too, but Tab matches none of the
            // branches and so reaches the grid without a loop.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(grdAbitur, &tab);
            return true;
        }
        // the oral-exam marks change by double click only
        const db::Field *f = grdAbitur->selectedField();
        if (k->key() == Qt::Key_Space && f && spalteNurLesen(f->fieldName()))
            return true;
    }
    return TKarteiSeitenInhalt::eventFilter(o, e);
}

// --- data

db::Dataset *TAbiturSeite::faecher() const
{
    return DM2 ? DM2->qrySchuelerAbiFaecher : nullptr;
}

db::Dataset *TAbiturSeite::abiturZeile() const
{
    return DM2 ? DM2->qrySchuelerAbitur : nullptr;
}

// Gives the Abitur object of the current student, or null without a student; callers have to test
// it each time, as the student changes under the page.
TSchuelerAbitur *TAbiturSeite::abitur() const
{
    return AktSchueler ? TSchueler::Als<TSchuelerAbitur>(AktSchueler->Abitur) : nullptr;
}

TSchuelerAbiFaecher *TAbiturSeite::abiFaecher() const
{
    return AktSchueler ? TSchueler::Als<TSchuelerAbiFaecher>(AktSchueler->AbiFaecher) : nullptr;
}

// Creates the shared engine on first need, which takes a connection and the school object; later
// calls return the same one. The result is null as long as either is missing and no engine exists,
// so callers test it before use.
upperschool::TAbitur *TAbiturSeite::motor() const
{
    if (!upperschool::Abitur && DM1 && DM1->connection() && EigeneSchuleObj)
        upperschool::AbiturErzeugen(DM1->connection(), nullptr, EigeneSchuleObj->SchulformKrz(),
                                    EigeneSchuleObj->DauerUnterrichtseinheit());
    return upperschool::Abitur;
}

// Without a student the text is empty and the number 0, which is why callers treat only IDs above
// 0 as a student.
qint64 TAbiturSeite::schuelerID() const
{
    return schuelerText("ID").toLongLong();
}

QString TAbiturSeite::schuelerText(const char *feld) const
{
    // With a current student his own data source is read, otherwise the student query of DM1; with
    // neither, asFeld gets null and returns an empty text.
    return asFeld(AktSchueler ? AktSchueler->Datenquelle() : DM1 ? DM1->qrySchueler : nullptr, feld);
}

bool TAbiturSeite::altePO() const
{
    return AktSchueler && AktSchueler->AbiturArt() == aaAlt;
}

// Decides whether the user may change a student's grades. The grade lock is tested before any
// right, so it holds for administrators as well; without a school object the answer is no.
bool KarteiNotenAenderbar(const TKarteiUmgebung &u, int schuljahresabschnitt, int klasse,
                          const QString &notenGesperrt)
{
    if (!EigeneSchuleObj)
        return false;
    const bool option = TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt;
    if (SchuelerNotenGesperrt(option, notenGesperrt))
        return false;
    TBenutzerRechte b;
    // The callbacks in the environment may be unset. The user counts as signed in if either of the
    // two is there, but as administrator only if that callback also says so.
    b.Angemeldet = bool(u.Darf) || bool(u.IsAdmin);
    b.IstAdmin = u.IsAdmin && u.IsAdmin();
    for (int r : {22, 23})
        if (u.Darf && u.Darf(r))
            b.Rechte.insert(r);
    // The class teacher question is asked only for a real class; a class number of 0, as for a
    // student without one, grants nothing.
    if (u.IstKlassenlehrer && klasse > 0 && u.IstKlassenlehrer(klasse))
        b.KlassenlehrerVon.insert(klasse);
    // The student's term and the school's current term are both passed on, so the rule can treat
    // grades of another term differently from current ones.
    return LeistungsdatenAendernErlaubt(b, TLeistungsSchuelerZeile{schuljahresabschnitt, klasse},
                                        EigeneSchuleObj->AktAbschnittID(), klasse);
}

// Works out the right afresh on every call, unlike m_bearbeitbar, which keeps the result from the
// last AbiturSeiteAnpassen for the enabling of the controls.
bool TAbiturSeite::Bearbeitbar() const
{
    if (!m_kartei || schuelerID() <= 0)
        return false;
    return KarteiNotenAenderbar(m_kartei->Umgebung(), schuelerText("Schuljahresabschnitts_ID").toInt(),
                                schuelerText("Klassen_ID").toInt(), schuelerText("NotenGesperrt"));
}

// Every writing step asks this again instead of relying on disabled buttons, because a grid entry
// or a key press does not pass through them. It tells the user why nothing happens, so callers
// just return.
bool TAbiturSeite::schreibenErlaubt() const
{
    if (Bearbeitbar())
        return true;
    asMeldung(kAsKeinRecht, ui::mtError);
    return false;
}

// Takes the page's run lock and greys out the commands. It fails when a run is already on; the
// lock does not nest, so a command started within another one would do nothing.
bool TAbiturSeite::laufBeginnen()
{
    if (m_laeuft)
        return false;
    m_laeuft = true;
    aktionenFreigeben();
    return true;
}

void TAbiturSeite::laufBeenden()
{
    m_laeuft = false;
    aktionenFreigeben();
}

// Ends the run however the command leaves.
class TAbiturSeite::Lauf
{
public:
    // Test the object before working: m_ok is false if another run already holds the lock.
    explicit Lauf(TAbiturSeite &s) : m_s(s), m_ok(s.laufBeginnen()) {}
    ~Lauf()
    {
        // Only the object that took the lock releases it; one that was refused must not end the
        // run of the other.
        if (m_ok)
            m_s.laufBeenden();
    }
    explicit operator bool() const { return m_ok; }

private:
    TAbiturSeite &m_s;
    bool m_ok;
};

// Sets the commands from three things: whether a run is on, the right last found, and the stored
// admission. It is called at both ends of a run and with every refresh of the display.
void TAbiturSeite::aktionenFreigeben()
{
    const bool frei = !m_laeuft && m_bearbeitbar;
    // Fixing oral exams and calculating the overall result need a student who is admitted; "R",
    // "-" and an empty value keep both switched off.
    const bool zugelassen = asFeld(abiturZeile(), "Zugelassen") == QLatin1String("+");
    for (QAction *a : {Act_ABI_LD_Holen, Act_ABI_Kurse_Markieren, Act_ABI_Zulassung_Berechnen,
                       Act_Abi_FachInAbiZeugnis, Act_Abi_FachNichtInAbiZeugnis})
        a->setEnabled(frei);
    Act_ABI_MdlPruefungen_Festlegen->setEnabled(frei && zugelassen);
    Act_ABI_Gesamtergebnis_Berechnen->setEnabled(frei && zugelassen);
    // The fields may not have been built yet, in which case there is no button to switch.
    if (btnFehlstundenAktualisieren)
        btnFehlstundenAktualisieren->setEnabled(!m_laeuft);
}

// --- page

void TAbiturSeite::AbiturSeiteAnpassen()
{
    // Shows the current student on the page. Before Einrichten has built the fields there is
    // nothing to show.
    if (!m_felder)
        return;
    for (const char *n : {"AbiPruefErgebnis", "MdlPruefErgebnis"})
        if (db::Field *f = faecher() ? faecher()->findField(QString::fromLatin1(n)) : nullptr)
            f->setVisible(true);
    m_felder->anzeigen();
    // This must be set before AbiturAnzeigeAktualisieren, which enables the commands from it.
    m_bearbeitbar = Bearbeitbar();
    for (QWidget *w : {static_cast<QWidget *>(layAbiLinks), static_cast<QWidget *>(gbAbiAuswertung),
                       static_cast<QWidget *>(gbAbiFaecher), static_cast<QWidget *>(gbAbiWeitere),
                       static_cast<QWidget *>(gbAbiFehlstunden)})
        w->setEnabled(m_bearbeitbar);
    // The enclosing box is disabled as well, but read-only is a state of its own in the grid and
    // has to follow the right in both directions.
    grdAbitur->setReadOnly(!m_bearbeitbar);
    AbiturAnzeigeAktualisieren();
}

void TAbiturSeite::AbiturAnzeigeAktualisieren()
{
    if (!m_felder)
        return;
    // Closed between two students (the list closes the details before it moves): the next
    // student's row brings the display, without the marks first cleared and then set again.
    if (db::Dataset *a = abiturZeile(); a && !a->isActive())
        return;
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY;
    // the half-year titles again only when the school form, the student's kind of Abitur or the
    // grid's model changes (they are searched by name)
    const TAbiturArt art = AktSchueler ? AktSchueler->AbiturArt() : aaG9;
    // Renaming the titles is skipped while school form, kind of Abitur and model stay the same.
    // The model is part of the comparison because a new one starts with titles of its own.
    if (const TitelStand stand{sf, art, grdAbitur->model()}; m_titelStand != stand) {
        LayoutAnwenden(this, AbiturHalbjahresTitelSetzen(sf, art));
        m_titelStand = stand;
    }
    db::Dataset *a = abiturZeile();
    const QString zugelassen = asFeld(a, "Zugelassen");
    aktionenFreigeben();

    gbAbiBLL->setVisible(true);
    m_fs2->setVisible(true);
    // Points and topic are hidden only for the stored kind "K". An empty or missing value differs
    // from "K" and leaves them visible.
    const bool bllDaten = asFeld(a, "BLL_Art") != QLatin1String("K");
    // The kind is remembered only outside an edit, so that it stays the stored one while the user
    // changes the box. BLLArtGewaehlt compares the new choice with it.
    if (a && a->state() == db::DatasetState::Browse)
        m_bllArtGelesen = asFeld(a, "BLL_Art");
    for (QWidget *w : {m_bllPunkte, m_bllThema, m_lblBllPunkte, m_lblBllThema})
        w->setVisible(bllDaten);
    gbAbiAuswertung->setVisible(true);
    btnFreiwRuecktritt->setVisible(a && a->isActive() && !a->isEmpty());

    // The second argument turns false as soon as the student is admitted, so the access to the
    // subject rows follows each change of the admission.
    if (TSchuelerAbiFaecher *af = abiFaecher())
        af->ZugriffSetzen(true, zugelassen != QLatin1String("+"));

    // Without an Abitur row these values stay empty, no rule applies, and the loop below takes
    // back the red of the student before.
    TAbiAuswertung w;
    if (a && a->isActive() && !a->isEmpty()) {
        for (const auto &[feld, ziel] : {std::pair{"AnzRelOK", &w.AnzRelOK}, {"AnzDefLK", &w.AnzDefLK},
                                         {"AnzDefGK", &w.AnzDefGK}, {"SummenOK", &w.SummenOK}})
            if (const db::Field *f = a->findField(QString::fromLatin1(feld)))
                *ziel = f->value();
        w.Zugelassen = zugelassen;
        w.PruefungBestanden = asFeld(a, "PruefungBestanden");
    }
    // Controls that are not marked get an empty style, which removes an earlier red; setting only
    // the marked ones would leave old colours standing.
    for (const auto &[name, rot] : AbiturRoteMarkierungen(w, sf, schuelerText("ASDSchulgliederung")))
        ui::StilSetzen(Markierbar.value(name), rot ? QStringLiteral("color: #ff0000; font-weight: bold") : QString());
    // Summing here also clears m_fussFaellig, so a footer calculation queued by the row change is
    // not done twice.
    fussZeileBerechnen();
    grdAbitur->viewport()->update();
}

// Has the engine settle the oral exams of the current student; `Loeschen` is handed on to it and
// `Meldung` says whether its complaint is shown. It does not take the run lock itself, so it can
// be used inside a run and from a grid entry.
void TAbiturSeite::MuendlichePruefungenFestlegen(bool Loeschen, bool Meldung)
{
    // A pending row is stored first, because the engine is given only the student's ID; if that
    // fails, nothing is calculated.
    if (!zeilePosten())
        return;
    upperschool::TAbitur *m = motor();
    const qint64 id = schuelerID();
    if (m && id > 0) {
        m->setSchueler_ID(int(id));
        if (!m->MuendlichePruefungen(Loeschen) && Meldung)
            asMeldung(m->DerAbiPruefer().FehlendeLeistungText(), ui::mtError);
    }
    abiturNeuLesen();
    // The ID is read while the old rows are still there, and the cursor goes back to the same
    // subject after the reading.
    zeilenNeuLesen(asFeld(faecher(), "ID").toLongLong());
    fussZeileBerechnen();
}

// --- grid

void TAbiturSeite::spaltenEinrichten()
{
    db::DatasetModel *m = grdAbitur->datasetModel();
    // The column count serves as the sign that the columns are already arranged. With the same
    // count the user's widths and the order are kept across resets.
    if (!m || m->columnCount() == m_spalten)
        return;
    m_spalten = m->columnCount();
    QStringList sichtbar;
    for (const char *n : kAsSpalten)
        sichtbar << QString::fromLatin1(n);
    for (int c = 0; c < m->columnCount(); ++c) {
        db::Field *f = m->fieldForColumn(c);
        // MdlPflichtPruefung is in the list and so has a place in the order, but stays hidden.
        bool zeigen = f && sichtbar.contains(f->fieldName(), Qt::CaseInsensitive) &&
                      f->fieldName().compare(QLatin1String("MdlPflichtPruefung"), Qt::CaseInsensitive) != 0;
        // the technical paper only at vocational colleges (as the layout rules say)
        if (zeigen && f->fieldName().compare(QLatin1String("P_FA"), Qt::CaseInsensitive) == 0)
            zeigen = EigeneSchuleObj && istBerufsbildend(EigeneSchuleObj->SF());
        // Every column gets its state, shown ones included, so a column hidden under an earlier
        // model comes back.
        grdAbitur->setColumnHidden(c, !zeigen);
    }
    QHeaderView *h = grdAbitur->horizontalHeader();
    int ziel = 0;
    for (const QString &name : std::as_const(sichtbar)) {
        const int c = m->columnForField(name);
        // The visual position is asked anew on each pass, since every move shifts the other
        // sections. `ziel` advances only for columns that exist, so a missing field leaves no gap.
        if (c >= 0)
            h->moveSection(h->visualIndex(c), ziel++);
    }
    grdAbitur->setColumnTitle(QStringLiteral("FachKrz"), QStringLiteral("Fach"));
    grdAbitur->setColumnTitle(QStringLiteral("KursartAllgAnz"), QStringLiteral("Kursart"));
    grdAbitur->setColumnTitle(QStringLiteral("P_FA"), QStringLiteral("Fach-\narb."));
    grdAbitur->setColumnTitle(QStringLiteral("AbiFach"), QStringLiteral("Abi-\nFach"));
    grdAbitur->setColumnTitle(QStringLiteral("Zulassung"), QStringLiteral("Zul."));
    grdAbitur->setColumnTitle(QStringLiteral("Durchschnitt"), QStringLiteral("DS"));
    grdAbitur->setColumnTitle(QStringLiteral("AbiPruefErgebnis"), QStringLiteral("Prf.\nPkt."));
    grdAbitur->setColumnTitle(QStringLiteral("Zwischenstand"), QStringLiteral("Zw.\nSt."));
    grdAbitur->setColumnTitle(QStringLiteral("MdlBestPruefung"), QStringLiteral("MBP"));
    grdAbitur->setColumnTitle(QStringLiteral("MdlFreiwPruefung"), QStringLiteral("MFP"));
    grdAbitur->setColumnTitle(QStringLiteral("MdlPruefFolge"), QStringLiteral("MP\nRF"));
    grdAbitur->setColumnTitle(QStringLiteral("MdlPruefErgebnis"), QStringLiteral("MP\nPkt."));
    grdAbitur->setColumnTitle(QStringLiteral("AbiErgebnis"), QStringLiteral("Ges.-\nErg."));
    for (const char *n : {"MdlPflichtPruefung", "MdlBestPruefung", "MdlFreiwPruefung"})
        grdAbitur->setCheckBoxColumn(QString::fromLatin1(n));
    // Exam points only from the server's points catalogue.
    DataGrid::ValueList punkte;
    // Without the catalogue, or while it is closed, `punkte` stays empty and the two exam columns
    // are given no choice list.
    if (db::Dataset *k = rest::DM_REST ? rest::DM_REST->mtblPunkte : nullptr; k && k->isActive()) {
        const int schluessel = k->fieldIndex(QStringLiteral("notenPunkte"));
        const int pkt = k->fieldIndex(QStringLiteral("punkte"));
        const int text = k->fieldIndex(QStringLiteral("text"));
        // The loop does not run when the key column is missing; the points and the text may be
        // missing and are replaced below.
        for (int r = 0; schluessel >= 0 && r < k->recordCount(); ++r) {
            const QString wert = k->rowValue(r, schluessel).toString();
            if (wert.isEmpty())
                continue;
            const QString p = pkt >= 0 ? k->rowValue(r, pkt).toString() : wert;
            const QString t = text >= 0 ? k->rowValue(r, text).toString() : QString();
            // The stored key and the shown text are kept apart: key 15 with 15 points and the text
            // 1+ is stored as 15 and offered as "15 (1+)". Without a text only the points are
            // offered.
            punkte.append({wert, t.isEmpty() ? p : p + QStringLiteral(" (") + t + u')'});
        }
    }
    if (!punkte.isEmpty()) {
        grdAbitur->setValueList(QStringLiteral("AbiPruefErgebnis"), punkte);
        grdAbitur->setValueList(QStringLiteral("MdlPruefErgebnis"), punkte);
    }
    grdAbitur->setValueList(QStringLiteral("MdlPruefFolge"), {{QString(), QString()},
                                                              {QStringLiteral("1"), QStringLiteral("1")},
                                                              {QStringLiteral("2"), QStringLiteral("2")},
                                                              {QStringLiteral("3"), QStringLiteral("3")}});
    // Comes after the titles and choice lists, because both can change the width that a column's
    // contents need.
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grdAbitur->isColumnHidden(c))
            grdAbitur->resizeColumnToContents(c);
    // The columns are sized by the first student's rows; the figures computed for the students
    // after him get room for the widest they take, so that none shows as "...".
    static const std::pair<const char *, const char *> kAsBreiteste[] = {
        {"Zulassung", "120"},    {"Durchschnitt", "12,75"},  {"AbiPruefErgebnis", "15"},
        {"Zwischenstand", "75"}, {"MdlPruefErgebnis", "15"}, {"AbiErgebnis", "75"}};
    QStyleOptionViewItem muster;
    muster.initFrom(grdAbitur->viewport());
    muster.font = grdAbitur->font();
    muster.features = QStyleOptionViewItem::HasDisplay;
    // Columns are only ever widened. The style measures a sample such as "12,75" in the grid's
    // font with its own margins, so the width also fits other fonts and styles.
    for (const auto &[feld, text] : kAsBreiteste) {
        const int c = m->columnForField(QString::fromLatin1(feld));
        if (c < 0 || grdAbitur->isColumnHidden(c))
            continue;
        muster.text = QString::fromLatin1(text);
        const int breite = grdAbitur->style()
                               ->sizeFromContents(QStyle::CT_ItemViewItem, &muster, QSize(), grdAbitur)
                               .width();
        if (grdAbitur->columnWidth(c) < breite)
            grdAbitur->setColumnWidth(c, breite);
    }
}

// Gives one cell its look: it collects the fields the rules read from the same row, asks
// AbiturZellStil and applies only what is set there. It runs for each painted cell, so it must
// stay cheap and must not change data.
void TAbiturSeite::zellStil(int row, int column, QStyleOptionViewItem &o) const
{
    db::DatasetModel *m = grdAbitur->datasetModel();
    db::Field *f = m ? m->fieldForColumn(column) : nullptr;
    if (!f)
        return;
    // The exam points show as points, as the half-years do; their drop-down names the grade
    // beside them. With the grade the two columns pushed the total out of the page.
    if (!o.text.isEmpty() &&
        (f->fieldName().compare(QLatin1String("AbiPruefErgebnis"), Qt::CaseInsensitive) == 0 ||
         f->fieldName().compare(QLatin1String("MdlPruefErgebnis"), Qt::CaseInsensitive) == 0))
        o.text = m->index(row, column).data(Qt::EditRole).toString();
    // Column numbers are searched by name once per model and then reused for every cell. Fields
    // the model lacks are left out, and the rules then read them as empty.
    if (!m_stilSpaltenGelesen) {
        m_stilSpalten.clear();
        for (const char *n : kAsStilFelder) {
            const int c = m->columnForField(QString::fromLatin1(n));
            if (c >= 0)
                m_stilSpalten.append({QString::fromLatin1(n).toUpper(), c});
        }
        m_stilSpaltenGelesen = true;
    }
    QVariantMap zeile;
    // The edit role gives the stored values instead of the display text, which a choice list may
    // have changed.
    for (const auto &[name, c] : std::as_const(m_stilSpalten))
        zeile.insert(name, m->index(row, c).data(Qt::EditRole));
    // Whether the old regulation applies comes from the current student, not from the row, since
    // all rows of the grid belong to him.
    const TAbiZellStil s = AbiturZellStil(f->fieldName(), zeile, altePO());
    // The window colours come first as a base, so that the rule's own text and background colours
    // can override them. A half-year cell with 03 points gets the normal background and then red
    // text.
    if (s.FensterFarben) {
        o.backgroundBrush = o.palette.color(QPalette::Base);
        o.palette.setColor(QPalette::Text, o.palette.color(QPalette::WindowText));
    }
    if (s.Schrift)
        o.palette.setColor(QPalette::Text, *s.Schrift);
    if (s.Hintergrund)
        o.backgroundBrush = *s.Hintergrund;
    if (s.Fett)
        o.font.setBold(*s.Fett);
}

// Sums three columns over the rows the grid shows and sets the footer labels. Anyone who changes
// rows without a reset of the model has to call it.
void TAbiturSeite::fussZeileBerechnen()
{
    // Cleared at the start, so a calculation still waiting in the event loop finds its work done.
    m_fussFaellig = false;
    m_fuss.clear();
    db::DatasetModel *m = grdAbitur->datasetModel();
    for (const char *n : {"Zulassung", "Zwischenstand", "AbiErgebnis"}) {
        const QString name = QString::fromLatin1(n);
        const int c = m ? m->columnForField(name) : -1;
        // A column that cannot be summed gets no entry, and its label then shows nothing instead
        // of a sum of 0.
        if (c < 0 || !faecher() || !faecher()->isActive())
            continue;
        int summe = 0;
        // Empty cells count as 0. Interim figures of 30, 45 and 12 add up to 87, which the footer
        // rule then shows in red.
        for (int r = 0; r < m->rowCount(); ++r)
            summe += m->index(r, c).data(Qt::EditRole).toInt();
        m_fuss.insert(name, QString::number(summe));
    }
    // text and colour set only where they change: the footer follows every reading of the rows
    const auto setzen = [this](QLabel *l, const QString &feld, const QString &titel) {
        const QString text = m_fuss.value(feld);
        const QString zeile = text.isEmpty() ? QString() : titel + QStringLiteral(": ") + text;
        if (l->text() != zeile)
            l->setText(zeile);
        // The window colour is the starting point, so a label that was red for the last student
        // goes back to normal.
        QColor farbe = palette().color(QPalette::Window);
        switch (AbiturFussFarbe(feld, text)) {
        case TAbiFussFarbe::Rot:
            farbe = kAbiFussRot;
            break;
        case TAbiFussFarbe::Schaltflaeche:
            farbe = palette().color(QPalette::Button);
            break;
        case TAbiFussFarbe::Normal:
            break;
        }
        QPalette p = l->palette();
        // The second test makes sure the label gets a brush of its own the first time, even if the
        // inherited colour happens to be the same.
        if (p.color(QPalette::Window) != farbe || !p.isBrushSet(QPalette::Active, QPalette::Window)) {
            p.setColor(QPalette::Window, farbe);
            l->setPalette(p);
        }
    };
    setzen(lblFussZulassung, QStringLiteral("Zulassung"), QStringLiteral("Zul."));
    setzen(lblFussZwischenstand, QStringLiteral("Zwischenstand"), QStringLiteral("Zw.St."));
    setzen(lblFussAbiErgebnis, QStringLiteral("AbiErgebnis"), QStringLiteral("Ges.-Erg."));
}

// Callers get a current sum even when the rows have just been replaced and the queued calculation
// has not run yet.
QString TAbiturSeite::FussText(const QString &feld)
{
    if (m_fussFaellig)
        fussZeileBerechnen();
    return m_fuss.value(feld);
}

bool TAbiturSeite::spalteNurLesen(const QString &feld) const
{
    return kAsNurLesen.contains(feld.toUpper());
}

// Has the subject rows read anew and puts the cursor back on the given ID; pass 0 where no
// particular row needs to be found again. Call it after writes that went past the dataset, or the
// grid keeps showing the old values.
void TAbiturSeite::zeilenNeuLesen(qint64 aufID)
{
    if (TSchuelerAbiFaecher *af = abiFaecher())
        af->RefreshDatenQuelle();
    if (aufID > 0 && faecher() && faecher()->isActive())
        faecher()->locate(QStringLiteral("ID"), aufID);
}

// Reads the Abitur row anew and fills the bound fields from it. The fields are filled even without
// an Abitur object, so they do not keep the last student's values.
void TAbiturSeite::abiturNeuLesen()
{
    if (TSchuelerAbitur *a = abitur())
        a->RefreshDatenQuelle();
    if (m_felder)
        m_felder->anzeigen();
}

// True means nothing is pending any more, which includes a missing or closed dataset. On false the
// row could not be stored, and callers stop before they calculate.
bool TAbiturSeite::zeilePosten()
{
    db::Dataset *d = faecher();
    if (!d || d->state() == db::DatasetState::Browse || d->state() == db::DatasetState::Inactive)
        return true;
    return d->post();
}

// Writes one field of one subject row by its ID, past the dataset and any edit open in it. The
// grid does not learn of this, so on success the caller has the rows read again. The field name
// goes into the statement text, so pass only names from the code.
bool TAbiturSeite::zeileAendern(const QString &feld, const QVariant &wert, qint64 id)
{
    // The field comes from the page's fixed lists; the value is bound.
    if (!TransactionHandler)
        return false;
    return TransactionHandler->DoExecute(QStringLiteral("update SchuelerAbiFaecher set %1=? where ID=?").arg(feld),
                                         QVariantList{wert, id});
}

// Clears the selected cell and stores the row at once; true only if that worked. Columns in
// kAsNurLesen, read-only fields and fields that are no data fields are passed over without a
// message.
bool TAbiturSeite::EntfernenTaste()
{
    db::Dataset *d = faecher();
    db::Field *f = grdAbitur->selectedField();
    if (!gbAbiFaecher->isEnabled() || !d || d->isEmpty() || !f || f->isReadOnly() || spalteNurLesen(f->fieldName()) ||
        !f->isDataField())
        return false;
    if (!schreibenErlaubt())
        return false;
    if (d->state() == db::DatasetState::Browse && !d->edit())
        return false;
    if (!f->setValue(QVariant()) || !d->post()) {
        // A refused value or a failed post must not leave the row in edit, or the next command
        // would try to post it again.
        d->cancel();
        return false;
    }
    fussZeileBerechnen();
    return true;
}

// Handles three kinds of cells: points cells switch the course's mark, the two oral-exam columns
// switch between "+" and "-", and remaining check boxes are toggled by the grid helper. Other
// columns do nothing, and neither does any click during a run.
void TAbiturSeite::Doppelklick()
{
    db::Dataset *d = faecher();
    db::Field *f = grdAbitur->selectedField();
    if (!d || d->isEmpty() || !f || m_laeuft)
        return;
    const QString spalte = f->fieldName();
    const QString punkteFeld = AbiturPunkteFeld(spalte);
    const bool mdl = spalte.compare(QLatin1String("MdlFreiwPruefung"), Qt::CaseInsensitive) == 0 ||
                     spalte.compare(QLatin1String("MdlBestPruefung"), Qt::CaseInsensitive) == 0;
    if (punkteFeld.isEmpty() && !mdl && !grdAbitur->isCheckBoxColumn(grdAbitur->currentIndex().column()))
        return;
    if (!schreibenErlaubt())
        return;
    // Makes sure the engine exists for the newer regulations; further down it is used only if it
    // is there, so for the old one that step may be skipped.
    if (!altePO())
        motor();
    const qint64 id = d->fieldByName(QStringLiteral("ID"))->asLargeInt();
    const qint64 sid = schuelerID();
    if (!punkteFeld.isEmpty()) {
        // The question below counts in the database, so an exam result still pending in the row
        // has to be stored first to be seen.
        if (!zeilePosten())
            return;
        // The new marking clears the whole result, entered exam results included: the same
        // question as the engine's before they go; declining changes nothing.
        if (DM1 && DM1->connection() &&
            DM1->connection()
                    ->scalar(QStringLiteral("select count(*) from SchuelerAbiFaecher where Schueler_ID=? and "
                                            "(AbiPruefErgebnis is not null or MdlPruefErgebnis is not null)"),
                             {sid})
                    .toInt() > 0 &&
            ui::MessageDialog(QStringLiteral("Für %1 sind bereits Ergebnisse der Abiturprüfung eingetragen. Sollen "
                                             "diese Ergebnisse bei der Neuberechnung gelöscht werden?")
                                  .arg(schuelerText("Name") + QStringLiteral(", ") + schuelerText("Vorname")),
                              ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
            return;
        // A click on PS12_1 reads the points from P12_1 and writes the mark to R12_1: with 08
        // points and "-" stored, the new mark is "+".
        const QString markenFeld = AbiturMarkenFeld(punkteFeld);
        const QString neu =
            AbiturMarkeNachDoppelklick(asFeld(d, punkteFeld.toLatin1().constData()),
                                       asFeld(d, markenFeld.toLatin1().constData()));
        if (!zeileAendern(markenFeld, neu, id))
            return;
        // The stored results rest on the former marks, so they are reset once the new mark is
        // written and before anything is calculated from it.
        if (TSchuelerAbitur *a = abitur())
            a->DatenZuruecksetzen(false);
        if (chbxAbiAuto && chbxAbiAuto->isChecked()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            // Takes the run lock itself and reads both datasets again, so nothing has to be
            // reloaded in this branch.
            ZulassungBerechnen();
            QApplication::restoreOverrideCursor();
        } else {
            if (TSchuelerAbiFaecher *af = abiFaecher()) {
                int summe = 0;
                double schnitt = 0;
                // Without the automatic calculation only this subject's sum and average and the
                // number of courses are brought up to date; the admission waits for its command.
                af->PunktSummeFuerFachBerechnen(id, summe, schnitt);
                af->PunktSummeFuerFachSpeichern(id, summe, schnitt);
            }
            if (upperschool::Abitur)
                upperschool::Abitur->AktuelleKurszahlErmitTeln(int(sid));
            abiturNeuLesen();
            zeilenNeuLesen(id);
            fussZeileBerechnen();
        }
        grdAbitur->viewport()->update();
        return;
    }
    if (mdl) {
        // Only an exam subject 1 to 3 and a student whose exams are complete get past these checks
        // of DM2.
        if (!DM2 || !DM2->AbiFachPruefen(nullptr, QStringLiteral("123"), QStringLiteral("-"), f->asString()) ||
            !DM2->AbiPruefungenVollstaendig(sid))
            return;
        if (f->isReadOnly())
            return;
        // An empty value counts as not set and becomes "+".
        const QString neu = f->asString() == QLatin1String("+") ? QStringLiteral("-") : QStringLiteral("+");
        if (d->state() == db::DatasetState::Browse && !d->edit())
            return;
        if (!f->setValue(neu) || !d->post())
            d->cancel();
        // This path writes through the dataset, so the grid shows the change without a new
        // reading.
        return;
    }
    ui::ToggleCheckboxCell(grdAbitur);
}

// Takes an entry from the grid. Exam points, oral-exam order and oral-exam result have checks and
// follow-up calculations of their own and are never written by the grid; for the others the grid
// writes only if false is returned.
bool TAbiturSeite::eingabe(int row, int column, const QVariant &wert)
{
    db::Field *f = grdAbitur->fieldForColumn(column);
    if (!f)
        return false;
    // The checks read the dataset's current record, so it has to stand on the edited row first.
    // The row is found by its ID.
    if (faecher() && row != faecher()->currentRow())
        faecher()->locate(QStringLiteral("ID"),
                          grdAbitur->datasetModel()->index(row, grdAbitur->datasetModel()->columnForField(
                                                                    QStringLiteral("ID")))
                              .data(Qt::EditRole));
    const QString n = f->fieldName();
    // All three checks take the entry alone and find the row through the dataset, so one pointer
    // serves both the immediate and the delayed call.
    void (TAbiturSeite::*pruefung)(const QVariant &) = nullptr;
    if (n.compare(QLatin1String("AbiPruefErgebnis"), Qt::CaseInsensitive) == 0)
        pruefung = &TAbiturSeite::PruefErgebnisEingabe;
    else if (n.compare(QLatin1String("MdlPruefFolge"), Qt::CaseInsensitive) == 0)
        pruefung = &TAbiturSeite::MdlPruefFolgeEingabe;
    else if (n.compare(QLatin1String("MdlPruefErgebnis"), Qt::CaseInsensitive) == 0)
        pruefung = &TAbiturSeite::MdlPruefErgebnisEingabe;
    if (pruefung) {
        // From the cell's editor the entry waits until the editor has closed: it reads the rows
        // anew, which would take the editor away while the grid still closes it, and the grid
        // would open none for the next entry.
        if (grdAbitur->indexWidget(grdAbitur->model()->index(row, column)) && faecher()) {
            // The row's ID is noted now, because Tab or Enter will have moved the current record
            // by the time the delayed call runs.
            const QVariant id = faecher()->fieldByName(QStringLiteral("ID"))->value();
            // The page can be gone before the event loop gets to the call, and the lambda must be
            // able to notice that.
            QPointer<TAbiturSeite> self = this;
            QMetaObject::invokeMethod(
                this,
                [self, pruefung, id, wert] {
                    if (!self || !self->faecher() || !self->faecher()->isActive())
                        return;
                    // Where Tab or Enter took the user: the rows read anew take that cell's editor
                    // away, the cell and the focus come back to it.
                    DataGrid *g = self->grdAbitur;
                    const QModelIndex weiter = g->currentIndex();
                    const int zeile = weiter.row(), spalte = weiter.column();
                    QWidget *fokus = QApplication::focusWidget();
                    const bool imGitter = fokus && (fokus == g || g->isAncestorOf(fokus));
                    g->discardPendingEditor();
                    // If the row no longer exists, the entry is dropped instead of being written
                    // to another subject.
                    if (!self->faecher()->locate(QStringLiteral("ID"), id))
                        return;
                    (self.data()->*pruefung)(wert);
                    // Tested once more because a check can show a message, whose own event loop
                    // may have closed the page. The focus is moved only if it was in the grid
                    // before, so it is not pulled away from another control.
                    if (!self || !imGitter || !g->model())
                        return;
                    // The rows have been read anew and may be fewer than when the position was
                    // noted.
                    if (zeile >= 0 && zeile < g->model()->rowCount() && spalte >= 0 &&
                        spalte < g->model()->columnCount())
                        g->setCurrentIndex(g->model()->index(zeile, spalte));
                    g->setFocus();
                },
                Qt::QueuedConnection);
            return true;
        }
        (this->*pruefung)(wert);
        return true;
    }
    // the other columns write into the row, but only while the user may change grades
    if (!Bearbeitbar()) {
        asMeldung(kAsKeinRecht, ui::mtError);
        // Counts as handled, which keeps the grid from writing the refused value.
        return true;
    }
    return false;
}

// A written exam result makes the interim standing and the oral exams outdated, so storing it also
// resets the first and settles the second anew.
void TAbiturSeite::PruefErgebnisEingabe(const QVariant &wert)
{
    db::Dataset *d = faecher();
    if (!d || d->isEmpty())
        return;
    // The value is stored by the Abitur object, not by the grid; an edit left open would be posted
    // along by the next zeilePosten.
    if (d->state() == db::DatasetState::Edit)
        d->cancel();
    if (!schreibenErlaubt())
        return;
    // All four exam subjects can have this result, while the oral-exam entries below are limited
    // to 1 to 3.
    if (!DM2 || !DM2->AbiFachPruefen(nullptr, QStringLiteral("1234"), QString(), wert.toString()))
        return;
    const QString alt = asFeld(d, "AbiPruefErgebnis");
    // Leaving the cell without a change ends here; going on would reset the interim standing for
    // nothing.
    if (wert.toString().trimmed() == alt.trimmed())
        return;
    TSchuelerAbitur *a = abitur();
    if (!a)
        return;
    // A blank entry is passed as an empty value instead of as a text of spaces.
    a->ZwischenstandZuruecksetzen(wert.toString().trimmed().isEmpty() ? QVariant() : wert);
    // Deletes former oral exams but shows no message, since missing results are normal while the
    // points are still being entered one by one. It also reads the rows again.
    MuendlichePruefungenFestlegen(true, false);
}

// Stores the place of a subject in the order of oral exams. An entry of 2 is stored as 2 if a
// voluntary or a required oral exam is set; a blank one is stored as 0.
void TAbiturSeite::MdlPruefFolgeEingabe(const QVariant &wert)
{
    db::Dataset *d = faecher();
    if (!d || d->isEmpty())
        return;
    if (d->state() == db::DatasetState::Edit)
        d->cancel();
    if (!schreibenErlaubt())
        return;
    if (!DM2 || !DM2->AbiFachPruefen(nullptr, QStringLiteral("123"), QString(), wert.toString()) ||
        !DM2->AbiPruefungenVollstaendig(schuelerID()))
        return;
    const TMdlEingabe e =
        MdlPruefFolgePruefen(wert.toString(), asFeld(d, "MdlFreiwPruefung"), asFeld(d, "MdlBestPruefung"));
    if (!e.ok) {
        asMeldung(e.fehler, ui::mtError);
        return;
    }
    const qint64 id = d->fieldByName(QStringLiteral("ID"))->asLargeInt();
    if (zeileAendern(QStringLiteral("MdlPruefFolge"), e.wert, id))
        zeilenNeuLesen(id);
}

// Stores an oral-exam result and has the overall result calculated at once. It holds no run lock,
// because GesamtergebnisBerechnen takes it and would otherwise do nothing.
void TAbiturSeite::MdlPruefErgebnisEingabe(const QVariant &wert)
{
    db::Dataset *d = faecher();
    if (!d || d->isEmpty())
        return;
    if (d->state() == db::DatasetState::Edit)
        d->cancel();
    if (!schreibenErlaubt())
        return;
    if (!DM2 || !DM2->AbiFachPruefen(nullptr, QStringLiteral("123"), QString(), wert.toString()) ||
        !DM2->AbiPruefungenVollstaendig(schuelerID()))
        return;
    const TMdlErgebnis e = MdlPruefErgebnisPruefen(wert.toString(), asFeld(d, "AbiPruefErgebnis"),
                                                   asFeld(d, "MdlFreiwPruefung"), asFeld(d, "MdlBestPruefung"));
    const qint64 id = d->fieldByName(QStringLiteral("ID"))->asLargeInt();
    switch (e.aktion) {
    case TMdlErgebnisAktion::Nichts:
        return;
    case TMdlErgebnisAktion::Abweisen:
        asMeldung(e.fehler, ui::mtError);
        // A refused entry also clears what was stored before, and the rows are read again so that
        // the cell shows it.
        if (zeileAendern(QStringLiteral("MdlPruefErgebnis"), QVariant(), id))
            zeilenNeuLesen(id);
        return;
    case TMdlErgebnisAktion::Schreiben:
        break;
    }
    // If the write fails, the calculation is left out, as it would use the old result.
    if (!zeileAendern(QStringLiteral("MdlPruefErgebnis"), wert, id))
        return;
    zeilenNeuLesen(id);
    GesamtergebnisBerechnen();
}

// --- commands

void TAbiturSeite::LeistungsdatenHolen()
{
    // Fetches the grades into the Abitur rows, replacing what is there, and in the last year goes
    // on to mark the courses. The user is asked first, since existing data is lost.
    if (m_laeuft || !schreibenErlaubt())
        return;
    if (schuelerText("PruefOrdnung").trimmed().isEmpty()) {
        asMeldung(QStringLiteral("Keine Prüfungsordnung zugewiesen"), ui::mtWarning);
        return;
    }
    if (ui::MessageDialog(QStringLiteral("Vorhandene Daten werden zuvor gelöscht"), ui::mtWarning,
                          ui::mbOKCancel) != ui::mrOk)
        return;
    // Declared outside the block so that it outlives the run.
    bool markieren = false;
    {
        Lauf lauf(*this);
        if (!lauf)
            return;
        if (AktSchueler && AktSchueler->LernAbschnitt)
            AktSchueler->LernAbschnitt->ZustandPruefen();
        // Takes the engine only if it already exists. Its messages are switched off while fetching
        // and on again afterwards, so every way out between the two has to restore them.
        upperschool::TAbitur *m = upperschool::Abitur;
        if (m)
            m->setZeigeMeldungen(false);
        if (AktSchueler) {
            // the main window's bar; none in a card of its own
            QProgressBar *balken = modusumgebung::Fortschrittsbalken(window());
            if (balken) {
                balken->show();
                balken->setValue(0);
            }
            // The bar may be missing, so the callback tests it on each step; `von` is the total
            // and can be set anew with every call.
            AktSchueler->AbIDatenAktualisieren(false, [balken](int schritt, int von) {
                if (!balken)
                    return;
                balken->setMaximum(von);
                balken->setValue(schritt);
            });
            if (balken)
                balken->hide();
        }
        if (m)
            m->setZeigeMeldungen(true);
        abiturNeuLesen();
        // The old rows have been replaced, so there is no former subject to return to.
        zeilenNeuLesen(0);
        AbiturAnzeigeAktualisieren();
        const int jgs = EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1;
        const int abschnitte = EigeneSchuleObj ? EigeneSchuleObj->AnzahlAbschnitte() : 2;
        markieren = AbiturLetztesJahr(AktSchueler ? AktSchueler->SekStufeDetail() : QString(), jgs,
                                      schuelerText("AktAbschnitt").toInt(), abschnitte);
    }
    // Has to wait until the block has ended: KurseMarkieren refuses to start while the lock is
    // held.
    if (markieren)
        KurseMarkieren();
    else
        grdAbitur->viewport()->update();
}

void TAbiturSeite::KurseMarkieren()
{
    // Lets the engine mark the courses and, if possible, check the admission in the same go.
    if (m_laeuft || !schreibenErlaubt())
        return;
    bool weiter = false;
    {
        Lauf lauf(*this);
        if (!lauf)
            return;
        upperschool::TAbitur *m = motor();
        // The Abitur row and the subject row are separate datasets, so a pending edit in each has
        // to be stored before the engine starts.
        if (db::Dataset *a = abiturZeile(); a && a->state() != db::DatasetState::Browse && a->isActive())
            a->post();
        if (!zeilePosten() || !m)
            return;
        m->setSchueler_ID(int(schuelerID()));
        m->setBelegungSFehlerIgnorieren(chbxAbiFehlerIgnorieren && chbxAbiFehlerIgnorieren->isChecked());
        // The admission follows as part of this action: marking and admission are written together.
        weiter = m->KurseMarkierenUndZulassungPruefen(false, [this] { return zulassungMoeglich(); });
        abiturNeuLesen();
        zeilenNeuLesen(0);
        // Both datasets are read again either way; only if the admission was part of the run do
        // the figures and their marking need a full refresh.
        if (weiter)
            AbiturAnzeigeAktualisieren();
        else
            grdAbitur->viewport()->update();
    }
}

// Also handed to the engine as a question while it marks courses, so the message can appear in the
// middle of that run.
bool TAbiturSeite::zulassungMoeglich()
{
    if (schuelerText("PruefOrdnung").trimmed().isEmpty()) {
        asMeldung(QStringLiteral("Keine Prüfungsordnung zugewiesen"), ui::mtWarning);
        return false;
    }
    return true;
}

void TAbiturSeite::ZulassungBerechnen()
{
    // The tests run from left to right and the first failing one stops the rest, so the user sees
    // one message at most.
    if (m_laeuft || !schreibenErlaubt() || !zulassungMoeglich())
        return;
    // Held until the method ends, so the commands stay disabled during the new reading too; the
    // destructor releases it on each return.
    Lauf lauf(*this);
    if (!lauf)
        return;
    upperschool::TAbitur *m = motor();
    if (!zeilePosten() || !m)
        return;
    // The student as stored now, a row just posted included.
    m->setSchueler_ID(int(schuelerID()));
    m->setBelegungSFehlerIgnorieren(chbxAbiFehlerIgnorieren && chbxAbiFehlerIgnorieren->isChecked());
    m->ZulassungPruefen(false);
    abiturNeuLesen();
    zeilenNeuLesen(0);
    AbiturAnzeigeAktualisieren();
}

// Asks before existing oral exams are lost, then takes one of two ways: the old regulation is
// calculated by the student object, the others by the engine.
void TAbiturSeite::MdlPruefungenFestlegen()
{
    if (m_laeuft || !schreibenErlaubt())
        return;
    if (ui::MessageDialog(
            QStringLiteral("Evtl. vorhandene Angaben zu mündl. Prüfungen werden bei diesem Vorgang gelöscht"),
            ui::mtWarning, ui::mbOKCancel) != ui::mrOk)
        return;
    Lauf lauf(*this);
    if (!lauf)
        return;
    if (altePO()) {
        if (AktSchueler)
            AktSchueler->AbiZwischenstandBerechnen();
        abiturNeuLesen();
        zeilenNeuLesen(0);
        AbiturAnzeigeAktualisieren();
        return;
    }
    MuendlichePruefungenFestlegen(true, true);
}

void TAbiturSeite::GesamtergebnisBerechnen()
{
    // Calculates the overall result from the stored rows. It is a command of its own and also the
    // last step after an oral-exam result has been entered.
    if (m_laeuft || !schreibenErlaubt())
        return;
    Lauf lauf(*this);
    if (!lauf)
        return;
    if (!zeilePosten())
        return;
    // A passed Abitur writes the student's leaving kind and his term's qualification: a pending
    // edit of those rows goes first, and the rows are read again after the run.
    if (AktSchueler && !AktSchueler->ZustandPruefen())
        return;
    upperschool::TAbitur *m = motor();
    // Noted before the run, so that the cursor can return to the same subject once the rows have
    // been read again.
    const qint64 id = asFeld(faecher(), "ID").toLongLong();
    if (m) {
        m->setSchueler_ID(int(schuelerID()));
        // If the result cannot be calculated, the oral exams are settled without deleting the
        // existing ones, and the engine's text tells what is missing.
        if (!m->EndergebnisBerechnen()) {
            m->MuendlichePruefungen(false);
            asMeldung(m->DerAbiPruefer().FehlendeLeistungText(), ui::mtError);
        }
        SchuelerUndAbschnitteNeuLesen(schuelerID());
    }
    abiturNeuLesen();
    zeilenNeuLesen(id);
    grdAbitur->viewport()->update();
    fussZeileBerechnen();
}

// Shows or hides one half-year of a subject on the certificate. Exam subjects cannot be hidden,
// though showing them is allowed.
void TAbiturSeite::InAbiZeugnis(bool zeigen)
{
    db::Dataset *d = faecher();
    db::Field *f = grdAbitur->selectedField();
    if (!d || d->isEmpty() || m_laeuft)
        return;
    if (!zeigen && !asFeld(d, "AbiFach").trimmed().isEmpty()) {
        asMeldung(QStringLiteral("Abiturfächer können nicht im Zeugnis ausgeblendet werden"), ui::mtInformation);
        return;
    }
    const QString feld = f ? AbiturPunkteFeld(f->fieldName()) : QString();
    // The technical paper has a points field too but is no half-year, so it is refused here
    // together with all columns without points.
    if (!AbiturZeugnisHalbjahr(feld)) {
        asMeldung(QStringLiteral("Bitte wählen Sie eine der Punkte-Spalten"), ui::mtError);
        return;
    }
    if (!schreibenErlaubt() || !zeilePosten())
        return;
    if (TSchuelerAbiFaecher *af = abiFaecher())
        af->InZeugnisZeigen(feld, zeigen);
    grdAbitur->viewport()->update();
}

void TAbiturSeite::LegendeZeigen()
{
    asMeldung(AbiturLegende(), ui::mtInformation);
}

// Sets the admission to "R" after a question and returns true only if that was stored. Each
// refusal before the post leaves the row unchanged.
bool TAbiturSeite::FreiwilligerRuecktritt()
{
    db::Dataset *a = abiturZeile();
    if (!a || !a->isActive() || a->isEmpty() || !schreibenErlaubt())
        return false;
    if (ui::MessageDialog(QStringLiteral("Freiwilliger Rücktritt?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return false;
    if (a->state() == db::DatasetState::Browse && !a->edit())
        return false;
    a->fieldByName(QStringLiteral("Zugelassen"))->setValue(QStringLiteral("R"));
    if (!a->post()) {
        // The error is shown before the edit is cancelled, so the text read is still that of the
        // failed post.
        asMeldung(a->lastError(), ui::mtError);
        a->cancel();
        return false;
    }
    AbiturAnzeigeAktualisieren();
    return true;
}

void TAbiturSeite::ProjektkursHinweis()
{
    asMeldung(QStringLiteral("Tragen Sie das Projektkursthema bitte bei den fachbezogenen Bemerkungen des "
                           "Projektkursfaches ein.\r\nDie fachbezogenen Bemerkungen müssen unter \"Extras > "
                           "Programmeinstellungen\" aktiviert sein."),
            ui::mtInformation);
}

// Resets the special achievement's results when the user picks another kind; picking the stored
// one again does nothing, so its points are not lost.
void TAbiturSeite::BLLArtGewaehlt(const QString &art)
{
    if (art == m_bllArtGelesen || m_laeuft)
        return;
    // Remembered at once, so choosing the same kind a second time does not reset the results
    // again.
    m_bllArtGelesen = art;
    // The new kind is stored first, because the reset and the new reading work on the stored row.
    if (db::Dataset *a = abiturZeile(); a && a->state() != db::DatasetState::Browse && !a->post())
        return;
    motor(); // the upper-school exam engine exists from here on
    if (TSchuelerAbitur *a = abitur(); a && schuelerID() > 0)
        a->BLL_Zuruecksetzen(schuelerID());
    abiturNeuLesen();
    zeilenNeuLesen(0);
    AbiturAnzeigeAktualisieren();
}

void TAbiturSeite::ProjektkursThemaErmitteln()
{
    const qint64 id = schuelerID();
    if (id <= 0 || m_laeuft)
        return;
    // A pending edit is stored before the dialog starts, since the row is read anew afterwards.
    if (db::Dataset *z = abiturZeile(); z && z->state() != db::DatasetState::Browse && !z->post())
        return;
    StartDialogAufrufen(QString::fromLatin1(GruppeThemaProjektkurs), {{QStringLiteral("Schueler_ID"), id}});
    abiturNeuLesen();
}

void TAbiturSeite::FehlstundenAktualisieren()
{
    TSchuelerAbitur *a = abitur();
    const qint64 id = schuelerID();
    // Needs a student with an Abitur object and does nothing during a run. The new figures reach
    // the read-only fields through the reading that follows.
    if (!a || id <= 0 || m_laeuft)
        return;
    a->FehlStundenBerechnen(id);
    abiturNeuLesen();
}

} // namespace mainwindow

// This stands outside the namespace, so the page class has to be named in full.
TESSIL_KARTEI_SEITE("tsAbitur", 10, mainwindow::TAbiturSeite);
