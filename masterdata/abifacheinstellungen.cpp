/*
 * Maintains which upper-school subjects can be taken in which half-year and as which Abitur
 * subject, and which pairs of subjects are impossible or compulsory together. The rule class
 * repairs the stored flags by SQL before FormShow opens its queries, so the grids start from
 * corrected rows. From then on changed flags, row changes and posts come back to the rules through
 * the callbacks of the queries. Closing takes two steps: FormCloseQuery stores pending edits and
 * can refuse, then FormClose derives the language flags and releases the queries. The grids only
 * point to the queries, so they are detached before the queries are destroyed.
 */
#include "masterdata/abifacheinstellungen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/tableobjects/basisobjekt.h"
#include "core/util/messagedialog.h"
#include "masterdata/faecherverwaltung.h"
#include "masterdata/schulfach.h"
#include "ui/datagrid.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

// These names are put into the SQL text as column names, which a bound parameter cannot do. Only
// fixed column names of EigeneSchule_Faecher belong here.
const char *const kFlags[] = {"LK_Moegl", "Abi_Moegl", "E1", "E2", "Q1", "Q2", "Q3", "Q4"};

// The promise that a mirrored pair need not be entered again rests on KombiPK, which gives both
// orders the same key.
const QString kInfoKombi = QStringLiteral(
    "Hier können Sie Fachkombinationen eintragen, die aus bestimmten Gründen an Ihrer Schule nicht möglich "
    "sind. "
    "Dabei können Sie auch Kursarten (GK,LK) zuweisen. Falls keine Kursarten definiert werden, ist die "
    "Fachkombination grundsätzlich nicht möglich (unabhängig von den Kursarten). Eine Fachkombination "
    "braucht nur "
    "einmal eingetragen zu werden, d.h. wenn die Kombination PH (LK) und CH (LK) nicht möglich ist, braucht "
    "sie nicht "
    "nochmals als CH (LK) und PH (LK) eingetragen zu werden.");
const QString kInfoProfil =
    QStringLiteral("Hier können Sie Fachkombinationen eintragen, die aus bestimmten Gründen an Ihrer Schule "
                   "zusammen belegt werden "
                   "müssen. Dabei können Sie auch Kursarten (GK,LK) zuweisen. Falls keine Kursarten "
                   "definiert werden, muss die "
                   "Fachkombination grundsätzlich belegt werden (unabhängig von den Kursarten). Eine "
                   "Fachkombination braucht nur "
                   "einmal eingetragen zu werden, d.h. wenn die Kombination PH (LK) und CH (LK) gemeinsam "
                   "belegt werden muss, "
                   "braucht sie nicht nochmals als CH (LK) und PH (LK) eingetragen zu werden.");

// Writes only a differing value, so an unchanged flag does not touch the row. A column the dataset
// lacks is passed over.
void setzen(db::Dataset &d, const char *feld, const char *wert)
{
    if (db::Field *f = d.findField(QLatin1String(feld)))
        if (f->asString() != QLatin1String(wert))
            f->setValue(QLatin1String(wert));
}

} // namespace

// ---------------------------------------------------------------- rules

QString TAbiFachLogik::KombiPK(const QString &typ, qint64 fach1, const QString &kursart1, qint64 fach2,
                               const QString &kursart2)
{
    // The smaller ID goes first and each course type moves with its subject, so a pair and its
    // mirror share one key. Type "-" with 12 (LK) and 7 (no course) gives "-7--12-LK", and so does
    // 7 with 12 (LK). The phase is not part of the key: the same pair for another phase gets the
    // same key.
    const bool erster = fach1 <= fach2;
    return QStringLiteral("%1%2-%3-%4-%5")
        .arg(typ)
        .arg(erster ? fach1 : fach2)
        .arg((erster ? kursart1 : kursart2).trimmed())
        .arg(erster ? fach2 : fach1)
        .arg((erster ? kursart2 : kursart1).trimmed());
}

QString TAbiFachLogik::Phase(const QString &giltFuer)
{
    // The text must match the entry of the pair dialog's combo box exactly. Anything else,
    // including the empty text when nothing was chosen, counts as the whole span E1Q4.
    return giltFuer == QLatin1String("Q1.1 - Q2.2") ? QStringLiteral("Q1Q4") : QStringLiteral("E1Q4");
}

// Decides by the second character of a two-character code: "S0" gives "+", "F7" gives "-". The
// digits 2 to 4, letters and codes of another length give an empty string, which tells the caller
// to leave the stored flag alone.
QString TAbiFachLogik::NeueFremdspracheFlag(const QString &statistikKrz)
{
    if (statistikKrz.size() != 2)
        return {};
    const QChar c = statistikKrz.at(1);
    if (c == QLatin1Char('0') || c == QLatin1Char('1'))
        return QStringLiteral("+");
    if (c >= QLatin1Char('5') && c <= QLatin1Char('9'))
        return QStringLiteral("-");
    return {};
}

TAbiFachLogik::Zeilenregel TAbiFachLogik::ZeilenRegel(const QString &istSprache, const QString &statistikKrz,
                                                      TSchulForm sf)
{
    const QString krz = statistikKrz.trimmed();
    // Filled by position: new-language flag, lead subjects, weekly hours. PX opens the lead
    // subjects and the hours, VX only the lead subjects; in the school form sfWB the hours are
    // open for every subject.
    return {istSprache == QLatin1String("+"), krz == QLatin1String("PX") || krz == QLatin1String("VX"),
            sf == sfWB || krz == QLatin1String("PX")};
}

// Keeps Abitur flags and half-years consistent after one field has changed. "+" in LK_Moegl sets
// all six half-years to "+", and "-" in Q3 takes "+" away from both Abitur flags. Setting Q3 back
// to "+" does not bring them back, and E1 or E2 on "-" changes nothing else.
void TAbiFachLogik::FeldGeaendert(db::Dataset &faecher, const QString &feld)
{
    db::Field *f = faecher.findField(feld);
    if (!f)
        return;
    const QString wert = f->asString();
    if ((feld == QLatin1String("Abi_Moegl") || feld == QLatin1String("LK_Moegl")) &&
        wert == QLatin1String("+")) {
        // If these writes call the rule again for Q1 to Q4, the value "+" matches neither branch,
        // so the chain ends there.
        for (const char *h : {"E1", "E2", "Q1", "Q2", "Q3", "Q4"})
            setzen(faecher, h, "+");
        return;
    }
    if ((feld == QLatin1String("Q1") || feld == QLatin1String("Q2") || feld == QLatin1String("Q3") ||
         feld == QLatin1String("Q4")) &&
        wert == QLatin1String("-")) {
        // Only a "+" is withdrawn; a flag that is still empty stays empty.
        for (const char *h : {"Abi_Moegl", "LK_Moegl"})
            if (faecher.findField(QLatin1String(h))->asString() == QLatin1String("+"))
                setzen(faecher, h, "-");
    }
}

// Fills null flags of all subjects, not only those of the upper school, and leaves empty strings
// as they are. The result is empty on success, otherwise the connection's error text; a failed
// statement returns before the commit.
QString TAbiFachLogik::LeereFlagsFuellen()
{
    TFachTransaktion t(m_con);
    for (const char *f : kFlags) {
        const QString spalte = QLatin1String(f);
        if (!m_con.execute(
                QStringLiteral("update EigeneSchule_Faecher set %1=? where %1 is null").arg(spalte),
                {QStringLiteral("+")}))
            return m_con.lastErrorText();
    }
    // This flag stands outside the loop because its default is "-", while the others start as
    // possible.
    if (!m_con.execute(
            QStringLiteral("update EigeneSchule_Faecher set AlsNeueFSinSII=? where AlsNeueFSinSII is null"),
            {QStringLiteral("-")}))
        return m_con.lastErrorText();
    return t.commit() ? QString() : m_con.lastErrorText();
}

QString TAbiFachLogik::AbiFachEinstellungenPruefen()
{
    // The order of the statements matters. A PX subject with a null E1 first becomes "+" and is
    // then set to "-" by the next statement. The other way round that statement would not find the
    // null, and the fill would leave "+" behind.
    TFachTransaktion t(m_con);
    // An empty flag of an upper-school subject means "possible".
    for (const char *f : kFlags) {
        const QString spalte = QLatin1String(f);
        // Each %1 is replaced by the same column name. Here an empty string counts as unset just
        // like null, which LeereFlagsFuellen does not do.
        if (!m_con.execute(
                QStringLiteral("update EigeneSchule_Faecher set %1=? where BasisFach=? and (%1 is null "
                               "or %1=?)")
                    .arg(spalte),
                {QStringLiteral("+"), QStringLiteral("+"), QString()}))
            return m_con.lastErrorText();
    }
    // Project courses and the two other course codes never in the introductory phase ...
    if (!m_con.execute(
            QStringLiteral("update EigeneSchule_Faecher set E1=?, E2=? where BasisFach=? and StatistikKrz "
                           "in (?, ?, ?) and (E1=? or E2=?)"),
            {"-", "-", "+", "PX", "LI", "IV", "+", "+"}))
        return m_con.lastErrorText();
    // ... and none of the four as an Abitur subject.
    if (!m_con.execute(
            QStringLiteral("update EigeneSchule_Faecher set Abi_Moegl=?, LK_Moegl=? where BasisFach=? and "
                           "StatistikKrz in (?, ?, ?, ?) and (Abi_Moegl=? or LK_Moegl=?)"),
            {"-", "-", "+", "PX", "LI", "IV", "VX", "+", "+"}))
        return m_con.lastErrorText();
    // A failed commit is reported like a failed statement, so an empty result means that all
    // corrections are stored.
    return t.commit() ? QString() : m_con.lastErrorText();
}

// Derives the new-language flag of all language subjects from their code. Where the code gives an
// answer it replaces a flag set by hand; a manual choice lasts only where NeueFremdspracheFlag
// returns nothing.
QString TAbiFachLogik::NeueFremdsprachenSetzen()
{
    db::ResultSet rs;
    if (!m_con.select(
            QStringLiteral("select ID, StatistikKrz, AlsNeueFSinSII from EigeneSchule_Faecher where "
                           "IstSprache=?"),
            rs, {QStringLiteral("+")}))
        return m_con.lastErrorText();
    TFachTransaktion t(m_con);
    for (const QVariantList &r : rs.rows) {
        const QString neu = NeueFremdspracheFlag(r.value(1).toString());
        // A row is written only if its flag really changes: "F7" with "-" stored is skipped, with
        // "+" stored it is updated.
        if (neu.isEmpty() || neu == r.value(2).toString())
            continue;
        if (!m_con.execute(QStringLiteral("update EigeneSchule_Faecher set AlsNeueFSinSII=? where ID=?"),
                           {neu, r.value(0)}))
            return m_con.lastErrorText();
    }
    return t.commit() ? QString() : m_con.lastErrorText();
}

// Stores each combination of two ticked subjects once: 4, 9 and 2 give 4/9, 4/2 and 9/2. Fewer
// than two subjects insert nothing. A failed insert is noted and the loop goes on, so one bad pair
// does not keep the others from being tried.
QStringList TAbiFachLogik::PaareEinfuegen(const QList<qint64> &faecher, const QString &typ,
                                          const QString &phase)
{
    QStringList fehler;
    TFachTransaktion t(m_con);
    for (qsizetype i = 0; i < faecher.size(); ++i)
        for (qsizetype j = i + 1; j < faecher.size(); ++j) {
            const qint64 a = faecher.at(i), b = faecher.at(j);
            // A pair is sorted by its first subject, the same rule kombiVorPost applies to edited
            // rows.
            const QVariant sortierung =
                m_con.scalar(QStringLiteral("select SortierungS2 from EigeneSchule_Faecher where ID=?"), {a});
            // Both course types start empty, which makes the pair hold for every course type.
            // Fach1_ID and Fach2_ID keep the order of the list; only the key is sorted.
            if (m_con.execute(
                    QStringLiteral("insert into NichtMoeglAbiFachKombi (Fach1_ID, Fach2_ID, Kursart1, "
                                   "Kursart2, Phase, Typ, PK, Sortierung) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {a, b, QString(), QString(), phase, typ, KombiPK(typ, a, QString(), b, QString()),
                     sortierung}))
                continue;
            // The pair or its mirror is there already: nothing to say.
            if (!m_con.lastError().isDuplicateKey())
                fehler << m_con.lastErrorText();
        }
    if (!t.commit())
        fehler << m_con.lastErrorText();
    return fehler;
}

// ---------------------------------------------------------------- pair dialog

TFrm_NichtErlaubteFachKombi::TFrm_NichtErlaubteFachKombi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Frm_NichtErlaubteFachKombi"));
    setWindowTitle(QStringLiteral("Nicht mögliche Fachkombinationen"));
    auto *lay = new QVBoxLayout(this);
    clbFaecher = new QListWidget(this);
    clbFaecher->setObjectName(QStringLiteral("clbFaecher"));
    lay->addWidget(clbFaecher, 1);
    auto *gilt = new QHBoxLayout;
    gilt->addWidget(new QLabel(QStringLiteral("Gilt für"), this));
    cbxGiltFuer = new QComboBox(this);
    cbxGiltFuer->setObjectName(QStringLiteral("cbxGiltFuer"));
    // Phase compares with the second text literally, so both places must change together.
    cbxGiltFuer->addItems({QStringLiteral("E.1 - Q2.2"), QStringLiteral("Q1.1 - Q2.2")});
    // No span is preselected; if the user leaves it so, the empty text ends up as E1Q4.
    cbxGiltFuer->setCurrentIndex(-1);
    gilt->addWidget(cbxGiltFuer, 1);
    lay->addLayout(gilt);
    auto *knoepfe = new QHBoxLayout;
    knoepfe->addStretch(1);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    knoepfe->addWidget(btnOK);
    knoepfe->addWidget(btnAbbrechen);
    lay->addLayout(knoepfe);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 480);
}

// Fills the list from the rows by index, so the current row of the subject grid does not move. A
// missing or closed dataset leaves the list empty.
void TFrm_NichtErlaubteFachKombi::setFaecher(db::Dataset *faecher)
{
    m_faecher = faecher;
    clbFaecher->clear();
    if (!faecher || !faecher->isActive())
        return;
    const int id = faecher->fieldIndex(QStringLiteral("ID"));
    const int krz = faecher->fieldIndex(QStringLiteral("FachKrz"));
    for (int r = 0; r < faecher->recordCount(); ++r) {
        auto *item = new QListWidgetItem(faecher->rowValue(r, krz).toString(), clbFaecher);
        // The ID travels with the item, since the visible abbreviation is not what the pair table
        // stores.
        item->setData(Qt::UserRole, faecher->rowValue(r, id));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Needed even for an unticked item: Qt draws a check box only once a check state is set.
        item->setCheckState(Qt::Unchecked);
    }
}

// Returns the IDs in list order, not in the order of ticking. The earlier subject in the list
// therefore becomes the first one of a pair.
QList<qint64> TFrm_NichtErlaubteFachKombi::Angekreuzt() const
{
    QList<qint64> ids;
    for (int i = 0; i < clbFaecher->count(); ++i)
        if (clbFaecher->item(i)->checkState() == Qt::Checked)
            ids << clbFaecher->item(i)->data(Qt::UserRole).toLongLong();
    return ids;
}

// ---------------------------------------------------------------- form

TFrm_AbiFachEinstellungen::TFrm_AbiFachEinstellungen(db::Connection *connection, QWidget *parent)
    : TStammdatenEditor(QStringLiteral("TFrm_AbiFachEinstellungen"), parent), m_con(connection)
{
    setWindowTitle(QStringLiteral("Einstellungen für Fächer der Oberstufe"));
    auto *lay = new QVBoxLayout(layMain);
    lay->setContentsMargins(0, 0, 0, 0);
    pcMain = new QTabWidget(layMain);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    lay->addWidget(pcMain, 1);

    auto *seiteFaecher = new QWidget(pcMain);
    auto *fl = new QVBoxLayout(seiteFaecher);
    auto *hinweis =
        new QLabel(QStringLiteral("E.1: In 1. Halbjahr der Einführungsphase belegbar, Q1.1: In 1. Halbjahr "
                                  "der Qualifikationsphase belegbar usw., AF3-4: Als 3.-4. Abiturfach "
                                  "belegbar, AF1-2: Als 1. u. 2. Abiturfach belegbar"),
                   seiteFaecher);
    hinweis->setWordWrap(true);
    fl->addWidget(hinweis);
    grdFaecher = new DataGrid(seiteFaecher);
    grdFaecher->setObjectName(QStringLiteral("grdFaecher"));
    // Subjects can be changed here but neither added nor deleted.
    grdFaecher->setAllowedOperations(DataGrid::AllowUpdate);
    fl->addWidget(grdFaecher, 1);
    pcMain->addTab(seiteFaecher, QStringLiteral("Fächer"));
    setHauptGrid(grdFaecher);

    // Builds one pair page and hands the new grid and buttons back through the reference
    // parameters. Both calls must come before the connects below, which use these pointers.
    const auto kombiSeite = [&](const QString &titel, DataGrid *&grid, QPushButton *&neu,
                                QPushButton *&loeschen, QPushButton *&info, const char *name) {
        auto *seite = new QWidget(pcMain);
        auto *sl = new QVBoxLayout(seite);
        auto *nav = new QHBoxLayout;
        neu = new QPushButton(QStringLiteral("Neu"), seite);
        loeschen = new QPushButton(QStringLiteral("Löschen"), seite);
        info = new QPushButton(QStringLiteral("Info"), seite);
        nav->addWidget(neu);
        nav->addWidget(loeschen);
        nav->addStretch(1);
        nav->addWidget(info);
        sl->addLayout(nav);
        grid = new DataGrid(seite);
        grid->setObjectName(QLatin1String(name));
        grid->setAllowedOperations(DataGrid::AllowUpdate);
        sl->addWidget(grid, 1);
        pcMain->addTab(seite, titel);
    };
    kombiSeite(QStringLiteral("Nicht mögliche Fachkombinationen"), grdKombi, btnKombiNeu, btnKombiLoeschen,
               btnKombiInfo, "grdKombi");
    kombiSeite(QStringLiteral("Fächerprofile"), grdProfil, btnProfilNeu, btnProfilLoeschen, btnProfilInfo,
               "grdProfil");
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), layMain);
    btnSchliessen->setObjectName(QStringLiteral("btnSchliessen"));
    unten->addWidget(btnSchliessen);
    lay->addLayout(unten);

    // "-" marks impossible pairs and "+" compulsory ones. The same sign is stored as Typ and
    // begins the key.
    connect(btnKombiNeu, &QPushButton::clicked, this, [this] { KombiEinfuegen(QStringLiteral("-")); });
    connect(btnProfilNeu, &QPushButton::clicked, this, [this] { KombiEinfuegen(QStringLiteral("+")); });
    // The query is fetched at the click, because FormShow creates it after this connect and
    // FormClose destroys it again.
    connect(btnKombiLoeschen, &QPushButton::clicked, this, [this] { kombiLoeschen(m_kombi.get()); });
    connect(btnProfilLoeschen, &QPushButton::clicked, this, [this] { kombiLoeschen(m_profil.get()); });
    connect(btnKombiInfo, &QPushButton::clicked, this, [this] { btnInfoKombiClick(); });
    connect(btnProfilInfo, &QPushButton::clicked, this, [this] { btnInfoProfilClick(); });
    // The main window leaves the mode and so closes the form.
    connect(btnSchliessen, &QPushButton::clicked, this, [this] {
        if (OnSchliessen)
            OnSchliessen();
    });
}

// The query members are destroyed before the base class deletes the child grids, so the grids must
// let go of them first.
TFrm_AbiFachEinstellungen::~TFrm_AbiFachEinstellungen()
{
    for (DataGrid *g : {grdFaecher, grdKombi, grdProfil})
        g->setDataset(nullptr);
}

db::Dataset *TFrm_AbiFachEinstellungen::NavigatorQuelle() const
{
    // Offers no dataset from outside; the pair pages have their own buttons for new and delete.
    return nullptr;
}

void TFrm_AbiFachEinstellungen::FormShow()
{
    if (!m_con && FachObjekt() && FachObjekt()->Datenquelle())
        m_con = FachObjekt()->Datenquelle()->connection();
    // Without any connection the form stays empty and the base class's FormShow is not reached
    // either.
    if (!m_con)
        return;
    TAbiFachLogik logik(*m_con);
    const bool zentral = EigeneSchuleObj && EigeneSchuleObj->Optionen.IstZentral;
    // In a central installation the nulls of the other subjects are left alone; the check of the
    // upper-school subjects below runs in both cases.
    if (!zentral) {
        const QString fehler = logik.LeereFlagsFuellen();
        if (!fehler.isEmpty())
            util::MessageDialog(fehler, util::mtError, util::mbOK);
    }
    // Must run before the queries are opened, or the grid would show the flags from before the
    // correction. An error is shown, but the form still opens.
    const QString fehler = logik.AbiFachEinstellungenPruefen();
    if (!fehler.isEmpty())
        util::MessageDialog(fehler, util::mtError, util::mbOK);

    m_faecher = std::make_unique<db::Query>(m_con);
    m_faecher->setSql(
        QStringLiteral("select ID, BasisFach, FachKrz, StatistikKrz, Bezeichnung, LK_Moegl, Abi_Moegl, "
                       "SortierungS2, E1, E2, Q1, Q2, Q3, Q4, IstSprache, AlsNeueFSinSII, Leitfach_ID, "
                       "Leitfach2_ID, Q_WZE\nfrom EigeneSchule_Faecher\nwhere BasisFach='+'\norder by "
                       "SortierungS2"));
    m_faecher->setUpdateTable(QStringLiteral("EigeneSchule_Faecher"));
    m_faecher->setKeyFields(QStringLiteral("ID"));
    m_leitfach = std::make_unique<db::Query>(m_con);
    // The lead-subject choice leaves out the four course codes that the Abitur rule also excludes,
    // so a project course cannot be picked as a lead subject.
    m_leitfach->setSql(
        QStringLiteral("select ID, FachKrz, StatistikKrz from EigeneSchule_Faecher where BasisFach='+' "
                       "and StatistikKrz not in ('PX','VX','LI','IV') order by SortierungS2"));
    // Both pages read the same table and differ only in Typ. PK is the key for updates, which is
    // why kombiVorPost has to fill it before a row is stored.
    const auto kombiQuery = [this](const char *typ) {
        auto q = std::make_unique<db::Query>(m_con);
        q->setSql(QStringLiteral("select * from NichtMoeglAbiFachKombi where Typ='%1' order by Sortierung")
                      .arg(QLatin1String(typ)));
        q->setUpdateTable(QStringLiteral("NichtMoeglAbiFachKombi"));
        q->setKeyFields(QStringLiteral("PK"));
        return q;
    };
    m_kombi = kombiQuery("-");
    m_profil = kombiQuery("+");
    for (db::Query *q : {m_faecher.get(), m_leitfach.get(), m_kombi.get(), m_profil.get()})
        if (!q->open())
            util::MessageDialog(q->lastError(), util::mtError, util::mbOK);

    m_faecher->findField(QStringLiteral("FachKrz"))->setReadOnly(true);
    m_faecher->findField(QStringLiteral("Bezeichnung"))->setReadOnly(true);
    // The half-year rules follow a flag the user set.
    for (const char *f : {"Abi_Moegl", "LK_Moegl", "Q1", "Q2", "Q3", "Q4"}) {
        // The callback sits on a field of this same query, so the plain pointer lives long enough.
        // The field name is copied, as the callback runs long after the loop.
        db::Query *q = m_faecher.get();
        m_faecher->findField(QLatin1String(f))->onChange = [q, name = QString::fromLatin1(f)](db::Field &) {
            // While controls are disabled the flags can be changed without the rule stepping in.
            if (!q->controlsDisabled())
                TAbiFachLogik::FeldGeaendert(*q, name);
        };
    }
    // The locks depend on the row, so they are worked out again at each move.
    m_faecher->afterScroll = [this](db::Dataset &) { ZeileGeaendert(); };
    m_kombi->beforePost = [this](db::Dataset &d) { kombiVorPost(d, QStringLiteral("-")); };
    m_profil->beforePost = [this](db::Dataset &d) { kombiVorPost(d, QStringLiteral("+")); };

    grdFaecher->setDataset(m_faecher.get());
    const struct
    {
        const char *feld, *titel;
        bool check;
    } spalten[] = {{"FachKrz", "Fachkürzel", false},
                   {"Bezeichnung", "Bezeichnung", false},
                   {"Leitfach_ID", "1. Leitfach für Projektkurs/ Vertiefungsfach", false},
                   {"Leitfach2_ID", "2. Leitfach für Projektkurs", false},
                   {"AlsNeueFSinSII", "als neue FS in SII", true},
                   {"E1", "EF.1", true},
                   {"E2", "EF.2", true},
                   {"Q1", "Q1.1", true},
                   {"Q2", "Q1.2", true},
                   {"Q3", "Q2.1", true},
                   {"Q4", "Q2.2", true},
                   {"Abi_Moegl", "AF 3-4", true},
                   {"LK_Moegl", "AF 1-2", true},
                   {"Q_WZE", "Wochenstd. (45 Minuten)", false}};
    // Brings the shown columns into the order of the table above. moveSection expects visual
    // positions, and earlier moves shift the rest: E1 is field 8 but stands at 11 once three later
    // columns have been moved ahead of it, and goes from there to 5.
    QHeaderView *h = grdFaecher->horizontalHeader();
    QSet<int> gezeigt;
    int ziel = 0;
    for (const auto &s : spalten) {
        const int c = m_faecher->fieldIndex(QLatin1String(s.feld));
        grdFaecher->setColumnTitle(QLatin1String(s.feld), QString::fromUtf8(s.titel));
        if (s.check)
            grdFaecher->setCheckBoxColumn(QLatin1String(s.feld));
        gezeigt.insert(c);
        h->moveSection(h->visualIndex(c), ziel++);
    }
    // Hides what the table does not name, such as ID and IstSprache; the rules still read those
    // fields from the row.
    for (int c = 0; c < m_faecher->fieldCount(); ++c)
        grdFaecher->setColumnHidden(c, !gezeigt.contains(c));
    // The empty first entry lets the user clear a lead subject.
    DataGrid::ValueList leit{{QString(), QString()}};
    for (int r = 0; r < m_leitfach->recordCount(); ++r)
        leit.append({m_leitfach->rowValue(r, 0).toString(), m_leitfach->rowValue(r, 1).toString()});
    grdFaecher->setValueList(QStringLiteral("Leitfach_ID"), leit);
    grdFaecher->setValueList(QStringLiteral("Leitfach2_ID"), leit);
    // The subject object's read-only state decides if there is one, otherwise the form's own.
    grdFaecher->setReadOnly(FachObjekt() ? FachObjekt()->NURLesen() : NurLesen());
    // Needs the opened subject query, from which it takes the abbreviations for the pair columns.
    kombiSpalten(grdKombi);
    kombiSpalten(grdProfil);
    pcMain->setCurrentIndex(0);
    TStammdatenEditor::FormShow();
    m_faecher->first();
    // Called directly as well, so the first row's locks are right even if first() did not have to
    // move.
    ZeileGeaendert();
}

// Binds a pair grid to its query and sets titles, order and choice lists. It can be repeated, and
// KombiEinfuegen does so after reading the rows again.
void TFrm_AbiFachEinstellungen::kombiSpalten(DataGrid *grid)
{
    db::Query *q = grid == grdKombi ? m_kombi.get() : m_profil.get();
    grid->setDataset(q);
    DataGrid::ValueList faecher;
    // The pair rows hold only subject IDs; this list makes the grid show and offer abbreviations
    // for them.
    for (int r = 0; r < m_faecher->recordCount(); ++r)
        faecher.append({m_faecher->rowValue(r, m_faecher->fieldIndex(QStringLiteral("ID"))).toString(),
                        m_faecher->rowValue(r, m_faecher->fieldIndex(QStringLiteral("FachKrz"))).toString()});
    const struct
    {
        const char *feld, *titel;
    } spalten[] = {{"Fach1_ID", "Fach 1"},
                   {"Kursart1", "Kursart 1"},
                   {"Fach2_ID", "Fach 2"},
                   {"Kursart2", "Kursart 2"},
                   {"Phase", "gilt für"}};
    QHeaderView *h = grid->horizontalHeader();
    QSet<int> gezeigt;
    int ziel = 0;
    for (const auto &s : spalten) {
        const int c = q->fieldIndex(QLatin1String(s.feld));
        // The query selects all columns of the table, so a missing one, also after a failed open,
        // is left out of the layout.
        if (c < 0)
            continue;
        grid->setColumnTitle(QLatin1String(s.feld), QString::fromUtf8(s.titel));
        gezeigt.insert(c);
        h->moveSection(h->visualIndex(c), ziel++);
    }
    for (int c = 0; c < q->fieldCount(); ++c)
        grid->setColumnHidden(c, !gezeigt.contains(c));
    grid->setValueList(QStringLiteral("Fach1_ID"), faecher);
    grid->setValueList(QStringLiteral("Fach2_ID"), faecher);
    const DataGrid::ValueList kursarten{{QString(), QString()},
                                        {QStringLiteral("LK"), QStringLiteral("LK")},
                                        {QStringLiteral("GK"), QStringLiteral("GK")}};
    grid->setValueList(QStringLiteral("Kursart1"), kursarten);
    grid->setValueList(QStringLiteral("Kursart2"), kursarten);
    // The stored values are the two that TAbiFachLogik::Phase returns; only the display text
    // differs.
    grid->setValueList(QStringLiteral("Phase"), {{QStringLiteral("E1Q4"), QStringLiteral("EF.1 bis Q2.2")},
                                                 {QStringLiteral("Q1Q4"), QStringLiteral("Q1.1 bis Q2.2")}});
}

void TFrm_AbiFachEinstellungen::kombiVorPost(db::Dataset &d, const QString &typ)
{
    const qint64 f1 = d.findField(QStringLiteral("Fach1_ID"))->value().toLongLong();
    const qint64 f2 = d.findField(QStringLiteral("Fach2_ID"))->value().toLongLong();
    // Typ must be set before the key is built, because it is the key's first part. A row that has
    // one keeps it.
    if (d.findField(QStringLiteral("Typ"))->asString().isEmpty())
        d.findField(QStringLiteral("Typ"))->setValue(typ);
    // Built again at each post, so an edit moves the key along: pair 7/12 changes from "-7--12-"
    // to "-7--12-LK" when 12 becomes LK. An edit that makes a pair equal to a stored one thus gets
    // that pair's key.
    d.findField(QStringLiteral("PK"))
        ->setValue(TAbiFachLogik::KombiPK(d.findField(QStringLiteral("Typ"))->asString(), f1,
                                          d.findField(QStringLiteral("Kursart1"))->asString(), f2,
                                          d.findField(QStringLiteral("Kursart2"))->asString()));
    // The sort value follows the first subject, so changing Fach 1 also moves the row at the next
    // read.
    if (m_con)
        d.findField(QStringLiteral("Sortierung"))
            ->setValue(m_con->scalar(
                QStringLiteral("select SortierungS2 from EigeneSchule_Faecher where ID=?"), {f1}));
}

void TFrm_AbiFachEinstellungen::ZeileGeaendert()
{
    // Cleared before the early return, so an empty subject list leaves no lock of an earlier row
    // behind.
    m_gesperrt.clear();
    if (!m_faecher || !m_faecher->isActive() || m_faecher->isEmpty())
        return;
    // Without a school object sfGY is assumed, which opens the weekly hours for PX only.
    const TAbiFachLogik::Zeilenregel r =
        TAbiFachLogik::ZeilenRegel(m_faecher->findField(QStringLiteral("IstSprache"))->asString(),
                                   m_faecher->findField(QStringLiteral("StatistikKrz"))->asString(),
                                   EigeneSchuleObj ? EigeneSchuleObj->SF() : sfGY);
    // Read-only belongs to the field and so to the whole column. Each flag is therefore set both
    // ways, or a lock from the previous row would stay.
    m_faecher->findField(QStringLiteral("AlsNeueFSinSII"))->setReadOnly(!r.neueFsBearbeitbar);
    m_faecher->findField(QStringLiteral("Leitfach_ID"))->setReadOnly(!r.leitfachBearbeitbar);
    m_faecher->findField(QStringLiteral("Leitfach2_ID"))->setReadOnly(!r.leitfachBearbeitbar);
    m_faecher->findField(QStringLiteral("Q_WZE"))->setReadOnly(!r.wochenstundenBearbeitbar);
    if (!r.neueFsBearbeitbar)
        m_gesperrt << QStringLiteral("AlsNeueFSinSII");
    if (!r.leitfachBearbeitbar)
        m_gesperrt << QStringLiteral("Leitfach_ID") << QStringLiteral("Leitfach2_ID");
    if (!r.wochenstundenBearbeitbar)
        m_gesperrt << QStringLiteral("Q_WZE");
}

// Knows only the locks that change with the row. FachKrz and Bezeichnung, read-only throughout,
// are reported as editable here.
bool TFrm_AbiFachEinstellungen::SpalteBearbeitbar(const QString &feld) const
{
    return !m_gesperrt.contains(feld);
}

void TFrm_AbiFachEinstellungen::KombiEinfuegen(const QString &typ)
{
    // Pending edits are stored first, because the pair query is read again below. If one cannot be
    // stored, the dialog does not open.
    if (!m_con || !postAlle())
        return;
    db::Query *q = typ == QLatin1String("+") ? m_profil.get() : m_kombi.get();
    TFrm_NichtErlaubteFachKombi dlg(this);
    dlg.setFaecher(m_faecher.get());
    dlg.FFachKombi = q;
    if (ui::execModal(&dlg) != QDialog::Accepted)
        return;
    TAbiFachLogik logik(*m_con);
    const QStringList fehler =
        logik.PaareEinfuegen(dlg.Angekreuzt(), typ, TAbiFachLogik::Phase(dlg.cbxGiltFuer->currentText()));
    // Read again even when some pairs failed, so the page shows what was really stored before the
    // messages appear.
    TBasisObjekt::RefreshDatenQuelle(q);
    // the rows read again come with all their columns: the page shows its own again
    kombiSpalten(typ == QLatin1String("+") ? grdProfil : grdKombi);
    if (!fehler.isEmpty())
        util::ShowMessageList(fehler, QStringLiteral("Fachkombinationen"));
}

void TFrm_AbiFachEinstellungen::kombiLoeschen(db::Query *q)
{
    // Also covers a click before the queries exist or when the page has no pair.
    if (!q || !q->isActive() || q->isEmpty())
        return;
    if (util::MessageDialog(QStringLiteral("Datensatz löschen?"), util::mtConfirmation, util::mbYesNo) !=
        util::mrYes)
        return;
    if (!q->remove())
        util::MessageDialog(q->lastError(), util::mtError, util::mbOK);
}

void TFrm_AbiFachEinstellungen::btnInfoKombiClick()
{
    util::MessageDialog(kInfoKombi, util::mtInformation, util::mbOK);
}

void TFrm_AbiFachEinstellungen::btnInfoProfilClick()
{
    util::MessageDialog(kInfoProfil, util::mtInformation, util::mbOK);
}

bool TFrm_AbiFachEinstellungen::postAlle()
{
    // Stores in the order subjects, impossible pairs, profiles and stops at the first failure.
    // Rows posted before that stay stored.
    for (db::Query *q : {m_faecher.get(), m_kombi.get(), m_profil.get()}) {
        // Only a row being edited or inserted has something to post; a query that does not exist
        // yet is skipped.
        if (!q || (q->state() != db::DatasetState::Edit && q->state() != db::DatasetState::Insert))
            continue;
        if (!q->post()) {
            // The user's change stays in the row; say why it cannot be stored.
            const QString text = q->lastError();
            util::MessageDialog(QStringLiteral("Die Änderung kann nicht gespeichert werden:\n") +
                                    (text.isEmpty() ? QStringLiteral("unbekannter Fehler") : text),
                                util::mtError, util::mbOK);
            return false;
        }
    }
    return true;
}

// False keeps the form open, which happens only if a pending row cannot be stored. Without loaded
// data there is nothing to hold back.
bool TFrm_AbiFachEinstellungen::FormCloseQuery()
{
    if (!m_con || !m_faecher)
        return true;
    if (!postAlle())
        return false;
    // Comes after the posts, so the rules also correct what was just stored. An error here is
    // shown but does not stop the closing.
    const QString fehler = TAbiFachLogik(*m_con).AbiFachEinstellungenPruefen();
    if (!fehler.isEmpty())
        util::MessageDialog(fehler, util::mtError, util::mbOK);
    return true;
}

void TFrm_AbiFachEinstellungen::FormClose()
{
    // The language flags are derived from the stored rows, so edits have to be posted before,
    // which FormCloseQuery does. A second call finds no subject query and skips this part.
    if (m_con && m_faecher) {
        const QString fehler = TAbiFachLogik(*m_con).NeueFremdsprachenSetzen();
        if (!fehler.isEmpty())
            util::MessageDialog(fehler, util::mtError, util::mbOK);
    }
    TStammdatenEditor::FormClose();
    // The grids let go before the queries are destroyed, otherwise they would point to freed
    // datasets. A later FormShow creates the queries and binds the grids anew.
    for (DataGrid *g : {grdFaecher, grdKombi, grdProfil})
        g->setDataset(nullptr);
    m_faecher.reset();
    m_leitfach.reset();
    m_kombi.reset();
    m_profil.reset();
}
