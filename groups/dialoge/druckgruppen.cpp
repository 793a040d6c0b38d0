#include "groups/dialoge/druckgruppen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/filterexpression.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "groups/dialoge/dialoghilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/ops/gruppenhilfen.h"
#include "groups/ops/mahnungfehlstunden.h"
#include "signin/mtnuser.h"
#include "students/schueler.h"
#include "ui/datumfeld.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

QString dgText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

QVariant dgZahlOderNull(const QVariant &v)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isNull() || !ok ? QVariant() : QVariant(n);
}

// An ID criterion: ignored when open on either side.
bool dgGleicheID(const QVariant &a, const QVariant &b)
{
    return a.isNull() || b.isNull() || a.toLongLong() == b.toLongLong();
}

bool dgGleicherText(const QString &a, const QString &b)
{
    return a.isEmpty() || b.isEmpty() || a == b;
}

} // namespace

TLaufErgebnis AusschulungSchreiben(TGruppenAufruf &aufruf, const TAusschulung &angaben)
{
    const QList<qint64> ids = hilfe::Erlaubte(aufruf, aufruf.erlaubteStamm);
    db::Connection &c = aufruf.lauf.connection();
    int geschrieben = 0;
    TLaufErgebnis e = aufruf.lauf.alsEinheit([&]() -> QString {
        hilfe::TSchuelerObjekt objekt(c);
        for (int i = 0; i < ids.size(); ++i) {
            if (!aufruf.lauf.fortschritt(i, int(ids.size())))
                return {};
            if (!objekt.schueler->AusSchulen(ids.at(i), angaben.status, angaben.abschluss, angaben.bemerkung,
                                             angaben.datum))
                return hilfe::SchuelerName(c, ids.at(i)) + QStringLiteral(": ") + c.lastErrorText();
            ++geschrieben;
        }
        aufruf.lauf.fortschritt(int(ids.size()), int(ids.size()));
        return {};
    });
    if (e.fehler.isEmpty())
        e.bearbeitet = geschrieben;
    return e;
}

QList<TZeugnisZuordnung> ZeugnisZuordnungenLesen(db::Connection &c, QString *fehler)
{
    QList<TZeugnisZuordnung> liste;
    hilfe::TSql s(c);
    db::ResultSet rs;
    if (!s.rows(
            QStringLiteral("select ID, Beschreibung, Gruppe, ReportVorlage, Jahrgang_ID, Fachklasse_ID, "
                           "AbschlussArt, Abschluss, AbschlussBB, Zeugnisart from ZuordnungReportvorlagen "
                           "order by Beschreibung"),
            rs)) {
        if (fehler)
            *fehler = s.fehler();
        return liste;
    }
    for (const auto &r : rs.rows) {
        TZeugnisZuordnung z;
        z.ID = r.value(0).toLongLong();
        z.Beschreibung = dgText(r.value(1));
        z.Gruppe = dgText(r.value(2));
        z.ReportVorlage = dgText(r.value(3));
        z.Jahrgang_ID = dgZahlOderNull(r.value(4));
        z.Fachklasse_ID = dgZahlOderNull(r.value(5));
        z.AbschlussArt = dgZahlOderNull(r.value(6));
        z.Abschluss = dgText(r.value(7));
        z.AbschlussBB = dgText(r.value(8));
        z.Zeugnisart = dgText(r.value(9));
        liste << z;
    }
    return liste;
}

std::optional<TZeugnisAbschnitt> ZeugnisAbschnittLesen(db::Connection &c, qint64 schuelerId, int sja)
{
    hilfe::TSql s(c);
    db::ResultSet rs;
    if (!s.rows(
            QStringLiteral("select K.Klasse, A.Schueler_ID, A.Klassen_ID, A.Jahrgang_ID, A.Fachklasse_ID, "
                           "A.AbschlussArt, A.Abschluss, A.Abschluss_B, A.Zeugnisart from "
                           "SchuelerLernabschnittsdaten A, Klassen K where A.Schuljahresabschnitts_ID=? and "
                           "A.Schueler_ID=? and K.ID=A.Klassen_ID and A.WechselNr=0"),
            rs, {sja, schuelerId}) ||
        rs.rows.isEmpty())
        return std::nullopt;
    const auto &r = rs.rows.first();
    TZeugnisAbschnitt a;
    a.Klasse = dgText(r.value(0));
    a.Schueler_ID = r.value(1).toLongLong();
    a.Klassen_ID = r.value(2).toInt();
    a.Jahrgang_ID = dgZahlOderNull(r.value(3));
    a.Fachklasse_ID = dgZahlOderNull(r.value(4));
    a.AbschlussArt = dgZahlOderNull(r.value(5));
    a.Abschluss = dgText(r.value(6));
    a.Abschluss_B = dgText(r.value(7));
    a.Zeugnisart = dgText(r.value(8));
    return a;
}

QList<TZeugnisZuordnung> ZuordnungenFuerAbschnitte(const QList<TZeugnisZuordnung> &alle,
                                                   const QList<TZeugnisAbschnitt> &abschnitte, bool bk)
{
    QSet<qint64> jahrgaenge, fachklassen;
    for (const TZeugnisAbschnitt &a : abschnitte) {
        if (!a.Jahrgang_ID.isNull())
            jahrgaenge.insert(a.Jahrgang_ID.toLongLong());
        if (!a.Fachklasse_ID.isNull())
            fachklassen.insert(a.Fachklasse_ID.toLongLong());
    }
    QList<TZeugnisZuordnung> liste;
    for (TZeugnisZuordnung z : alle) {
        if (!z.Jahrgang_ID.isNull() && !jahrgaenge.contains(z.Jahrgang_ID.toLongLong()))
            continue;
        if (bk && !z.Fachklasse_ID.isNull() && !fachklassen.contains(z.Fachklasse_ID.toLongLong()))
            continue;
        z.Active = true;
        liste << z;
    }
    return liste;
}

bool ZeugnisZuordnungPasst(const TZeugnisZuordnung &z, const TZeugnisAbschnitt &a)
{
    if (!dgGleicheID(z.Jahrgang_ID, a.Jahrgang_ID) || !dgGleicheID(z.Fachklasse_ID, a.Fachklasse_ID))
        return false;
    if (!z.AbschlussArt.isNull()) {
        const qint64 art = z.AbschlussArt.toLongLong();
        if (art < 0) {
            if (!a.AbschlussArt.isNull())
                return false;
        } else if (!dgGleicheID(z.AbschlussArt, a.AbschlussArt))
            return false;
    }
    return dgGleicherText(z.Abschluss, a.Abschluss) && dgGleicherText(z.AbschlussBB, a.Abschluss_B) &&
           dgGleicherText(z.Zeugnisart, a.Zeugnisart);
}

TZeugnisAuftraege ZeugnisAuftraegeEinreihen(db::Connection &c, int userId, const QList<qint64> &aktiveIDs,
                                            const QList<TZeugnisAbschnitt> &abschnitte,
                                            const std::function<bool(qint64, int)> &erlaubt)
{
    TZeugnisAuftraege ergebnis;
    QString fehler;
    const QList<TZeugnisZuordnung> alle = ZeugnisZuordnungenLesen(c, &fehler);
    if (!fehler.isEmpty()) {
        ergebnis.fehler = fehler;
        return ergebnis;
    }
    if (!c.begin()) {
        ergebnis.fehler = c.lastErrorText();
        return ergebnis;
    }
    hilfe::TSql s(c);
    auto abbruch = [&] {
        ergebnis.fehler = s.fehler();
        ergebnis.angehaengt = 0;
        c.rollback();
        return ergebnis;
    };
    if (!s.exec(QStringLiteral("delete from SchuelerReportvorlagen where User_ID=?"), {userId}))
        return abbruch();
    for (const qint64 id : aktiveIDs) {
        const auto z = std::find_if(alle.cbegin(), alle.cend(), [id](const auto &x) { return x.ID == id; });
        // An assignment deleted meanwhile is skipped, not replaced by another row's template.
        if (z == alle.cend()) {
            ergebnis.nichtGefunden << QString::number(id);
            continue;
        }
        QStringList ids;
        for (const TZeugnisAbschnitt &a : abschnitte)
            if (erlaubt(a.Schueler_ID, a.Klassen_ID) && ZeugnisZuordnungPasst(*z, a))
                ids << QString::number(a.Schueler_ID);
        if (ids.isEmpty())
            continue;
        if (!s.exec(
                QStringLiteral("insert into SchuelerReportvorlagen (User_ID, Schueler_IDs, ReportVorlage) "
                               "values (?,?,?)"),
                {userId, ids.join(QLatin1Char(',')), z->ReportVorlage}))
            return abbruch();
        ++ergebnis.angehaengt;
    }
    if (!c.commit()) {
        ergebnis.fehler = c.lastErrorText();
        ergebnis.angehaengt = 0;
        c.rollback();
    }
    return ergebnis;
}

namespace {

// Whether the condition already holds students under age only: "Volljaehrig='-'" written out or
// bound to a value "-".
bool dgNurMinderjaehrige(const QString &bedingung, const QVariantMap &werte)
{
    static const QRegularExpression re(QStringLiteral("Volljaehrig\\s*=\\s*(?:'-'|:(\\w+))"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto it = re.globalMatch(bedingung);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isEmpty() || werte.value(m.captured(1)).toString() == QLatin1String("-"))
            return true;
    }
    return false;
}

} // namespace

TMahnBedingung MahnBedingung(const QString &bedingung, const QVariantMap &werte,
                             const TMahnOptionen &optionen, int sja, int aktAbschnitt, int schuljahr,
                             const QList<qint64> &nurSchueler)
{
    TMahnBedingung b{bedingung.trimmed(), werte};
    auto und = [&b](const QString &teil) {
        b.bedingung += (b.bedingung.isEmpty() ? QString() : QStringLiteral(" AND ")) + teil;
    };
    if (!dgNurMinderjaehrige(b.bedingung, b.werte)) {
        und(QStringLiteral("Schueler.Volljaehrig=:mahnVolljaehrig"));
        b.werte.insert(QStringLiteral("mahnVolljaehrig"), QStringLiteral("-"));
    }
    QString exists = QStringLiteral(
        "EXISTS (SELECT L.Abschnitt_ID, A.Schueler_ID FROM SchuelerLeistungsdaten L, "
        "SchuelerLernabschnittsdaten "
        "A WHERE A.Schueler_ID=Schueler.ID AND A.Schuljahresabschnitts_ID=:mahnAbschnitt AND A.WechselNr=0 "
        "AND "
        "(L.Hochrechnung=0 or L.Hochrechnung is null) AND L.Abschnitt_ID=A.ID AND L.Warnung=:mahnWarnung");
    b.werte.insert(QStringLiteral("mahnAbschnitt"), sja);
    b.werte.insert(QStringLiteral("mahnWarnung"), QStringLiteral("+"));
    if (aktAbschnitt == 1) {
        if (optionen.AusgabeNurOhneDatum)
            exists += QStringLiteral(" AND L.Warndatum IS NULL");
    } else if (aktAbschnitt == 2 && optionen.Druckart == mdBriefe) {
        if (optionen.AusgabeNurOhneDatum)
            exists += QStringLiteral(" AND L.Warndatum IS NULL");
        else {
            exists += QStringLiteral(
                " AND ((L.Warndatum BETWEEN :mahnVon AND :mahnBis) OR (L.Warndatum IS NULL) )");
            b.werte.insert(QStringLiteral("mahnVon"), QDate(schuljahr + 1, 3, 1));
            b.werte.insert(QStringLiteral("mahnBis"), QDate(schuljahr + 1, 7, 31));
        }
    }
    und(exists + QLatin1Char(')'));
    if (!nurSchueler.isEmpty()) {
        QStringList ids;
        for (const qint64 id : nurSchueler)
            ids << QString::number(id);
        und(QStringLiteral("Schueler.ID IN (") + ids.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    return b;
}

// --- the windows

namespace {

QPushButton *dgKnopf(QDialogButtonBox *box, const QString &caption, QDialogButtonBox::ButtonRole rolle,
                     const char *name)
{
    QPushButton *b = box->addButton(caption, rolle);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A run over the engine's selection as it stands.
template <class F> TLaufErgebnis dgUeberAuswahl(TGruppenAktion &engine, F &&arbeit, QStringList *zeilen)
{
    TGruppenLauf lauf(*engine.Verbindung());
    TGruppenAufruf aufruf{lauf,
                          engine.SchuelerListe(),
                          engine.ErlaubteSchuelerIDs(),
                          engine.ErlaubteSchuelerLDIDs(),
                          engine.Rahmen().aktAbschnittID,
                          {}};
    TLaufErgebnis e = arbeit(aufruf);
    if (zeilen)
        *zeilen = e.meldungsZeilen(lauf.befunde());
    return e;
}

} // namespace

TFrm_AngabenAusschulung::TFrm_AngabenAusschulung(TGruppenAktion *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_AngabenAusschulung"));
    setWindowTitle(QStringLiteral("Angaben zur Ausschulung festlegen und Zeugnisse drucken"));
    auto *hinweis = new QLabel(QStringLiteral("Die folgenden Angaben werden bei allen ausgewählten Schülern "
                                              "eingetragen, bevor die Zeugnisse gedruckt werden."),
                               this);
    hinweis->setWordWrap(true);
    auto *form = new QFormLayout;
    auto *status = new QHBoxLayout;
    rbAbschluss = new QRadioButton(QStringLiteral("Abschluss"), this);
    rbAbschluss->setObjectName(QStringLiteral("rbAbschluss"));
    rbAbgaenger = new QRadioButton(QStringLiteral("Abgänger"), this);
    rbAbgaenger->setObjectName(QStringLiteral("rbAbgaenger"));
    rbAbschluss->setChecked(true);
    status->addWidget(rbAbschluss);
    status->addWidget(rbAbgaenger);
    status->addStretch();
    form->addRow(QStringLiteral("Status"), status);
    form->addRow(QStringLiteral("Entlassdatum"),
                 dialoghilfe::SchalterDatum(this, "edEntlassdatum", "chbxDatum", chbxDatum, edEntlassdatum));
    cbAbschlussart = new QComboBox(this);
    cbAbschlussart->setObjectName(QStringLiteral("cbAbschlussart"));
    // The leaving kinds of the own school form only.
    if (db::Dataset *arten = rest::DM_REST ? rest::DM_REST->mtblASDAbgangsarten : nullptr) {
        const QString sf = EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz().trimmed() : QString();
        const bool gefiltert =
            !sf.isEmpty() &&
            arten->setFilter(QStringLiteral("schulform=") + db::FilterExpression::quote(sf)) &&
            arten->setFiltered(true);
        dialoghilfe::ListeAusTabelle(cbAbschlussart, arten, QStringLiteral("kuerzel"),
                                     QStringLiteral("bezeichnung"));
        if (gefiltert)
            arten->setFiltered(false);
    }
    form->addRow(QStringLiteral("Art des Abschlusses"), cbAbschlussart);
    cbBemerkung = new QComboBox(this);
    cbBemerkung->setObjectName(QStringLiteral("cbBemerkung"));
    cbBemerkung->setEditable(true);
    if (db::Connection *c = engine ? engine->Verbindung() : nullptr) {
        QStringList gruende;
        db::ResultSet rs;
        if (hilfe::TSql(*c).rows(
                QStringLiteral("select Bezeichnung from K_EntlassGrund order by Bezeichnung"), rs))
            for (const auto &r : rs.rows)
                gruende << r.value(0).toString();
        dialoghilfe::ListeAusTexten(cbBemerkung, gruende);
    }
    form->addRow(QStringLiteral("Bemerkung/Entlassgrund"), cbBemerkung);
    auto *knoepfe = new QDialogButtonBox(this);
    auto *btnDrucken =
        dgKnopf(knoepfe, QStringLiteral("Zeugnisse drucken"), QDialogButtonBox::AcceptRole, "btnDrucken");
    btnDrucken->setDefault(true);
    auto *btnAbbrechen =
        dgKnopf(knoepfe, QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole, "btnAbbrechen");
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(hinweis);
    lay->addLayout(form);
    lay->addWidget(knoepfe);
    connect(btnDrucken, &QPushButton::clicked, this, &TFrm_AngabenAusschulung::btnDruckenClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
}

int TFrm_AngabenAusschulung::AusschulungStatus() const
{
    return rbAbschluss->isChecked() ? 8 : rbAbgaenger->isChecked() ? 9 : -1;
}

QDate TFrm_AngabenAusschulung::AusschulungDatum() const
{
    return dialoghilfe::SchalterDatumWert(chbxDatum, edEntlassdatum);
}

QString TFrm_AngabenAusschulung::AusschulungBemerkung() const
{
    return cbBemerkung->currentText().trimmed();
}

QString TFrm_AngabenAusschulung::AusschulungAbschluss() const
{
    return dialoghilfe::Schluessel(cbAbschlussart).toString();
}

void TFrm_AngabenAusschulung::btnDruckenClick()
{
    if (!m_engine || !m_engine->Verbindung())
        return;
    if (const QString fehler =
            dialoghilfe::SchalterDatumFehler(chbxDatum, edEntlassdatum, QStringLiteral("Entlassdatum"));
        !fehler.isEmpty()) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return;
    }
    m_engine->ListeFuellen();
    const TAusschulung angaben{AusschulungStatus(), AusschulungDatum(), AusschulungBemerkung(),
                               AusschulungAbschluss()};
    QStringList zeilen;
    const TLaufErgebnis e = dgUeberAuswahl(
        *m_engine, [&](TGruppenAufruf &a) { return AusschulungSchreiben(a, angaben); }, &zeilen);
    if (!zeilen.isEmpty())
        ui::MessageDialog(zeilen.join(QLatin1Char('\n')),
                          e.fehler.isEmpty() ? ui::mtInformation : ui::mtError, ui::mbOK);
    if (e.fehler.isEmpty())
        done(ui::mrOk);
}

TFrm_GruppenZeugnisAusgabe::TFrm_GruppenZeugnisAusgabe(TGruppenAktion *engine, QWidget *parent)
    : QDialog(parent), m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_GruppenZeugnisAusgabe"));
    setWindowTitle(QStringLiteral("Gruppenweise Zeugnisausgabe"));
    SJA = engine ? engine->Rahmen().aktAbschnittID : 0;
    auto *oben = new QHBoxLayout;
    cbGruppe = new QComboBox(this);
    cbGruppe->setObjectName(QStringLiteral("cbGruppe"));
    if (db::Connection *c = engine ? engine->Verbindung() : nullptr) {
        QStringList gruppen;
        db::ResultSet rs;
        if (hilfe::TSql(*c).rows(
                QStringLiteral("select distinct Gruppe from ZuordnungReportvorlagen order by Gruppe"), rs))
            for (const auto &r : rs.rows)
                if (!dgText(r.value(0)).isEmpty())
                    gruppen << dgText(r.value(0));
        dialoghilfe::ListeAusTexten(cbGruppe, gruppen);
    }
    oben->addWidget(new QLabel(QStringLiteral("Filter auf Gruppe"), this));
    oben->addWidget(cbGruppe, 1);
    grid = new QTableWidget(0, 3, this);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels(
        {QStringLiteral("Ausgabe"), QStringLiteral("Beschreibung"), QStringLiteral("Gruppe")});
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setValue(0);
    auto *knoepfe = new QDialogButtonBox(this);
    auto *btnAlle =
        dgKnopf(knoepfe, QStringLiteral("Alle aktivieren"), QDialogButtonBox::ActionRole, "btnAlle");
    auto *btnKeine =
        dgKnopf(knoepfe, QStringLiteral("Alle deaktivieren"), QDialogButtonBox::ActionRole, "btnKeine");
    auto *btnStart =
        dgKnopf(knoepfe, QStringLiteral("Ausgabe starten"), QDialogButtonBox::ActionRole, "btnStart");
    auto *btnSchliessen =
        dgKnopf(knoepfe, QStringLiteral("Schließen"), QDialogButtonBox::RejectRole, "btnSchliessen");
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(oben);
    lay->addWidget(grid, 1);
    lay->addWidget(ProgressBar);
    lay->addWidget(knoepfe);
    resize(620, 420);
    connect(cbGruppe, &QComboBox::currentIndexChanged, this,
            [this] { GruppeFiltern(cbGruppe->currentText()); });
    connect(btnAlle, &QPushButton::clicked, this, [this] { AlleSetzen(true); });
    connect(btnKeine, &QPushButton::clicked, this, [this] { AlleSetzen(false); });
    connect(btnStart, &QPushButton::clicked, this, &TFrm_GruppenZeugnisAusgabe::btnStartClick);
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (item->column() == 0 && item->row() < m_zeilen.size())
            m_zeilen[item->row()].Active = item->checkState() == Qt::Checked;
    });
}

void TFrm_GruppenZeugnisAusgabe::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Once per dialog: later activations keep the choices.
    if (!m_gefuellt)
        ListeFuellen();
}

void TFrm_GruppenZeugnisAusgabe::ListeFuellen()
{
    m_gefuellt = true;
    m_abschnitte.clear();
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    if (!c)
        return;
    const QList<qint64> &ids = m_engine->SchuelerListe();
    ProgressBar->setMaximum(int(qMax<qsizetype>(1, ids.size())));
    for (int i = 0; i < ids.size(); ++i) {
        if (auto a = ZeugnisAbschnittLesen(*c, ids.at(i), SJA))
            m_abschnitte << *a;
        ProgressBar->setValue(i + 1);
    }
    ProgressBar->setValue(0);
    const TSchulForm sf = EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG;
    m_zeilen = ZuordnungenFuerAbschnitte(ZeugnisZuordnungenLesen(*c), m_abschnitte, sf == sfBK || sf == sfSB);
    gridZeigen();
}

void TFrm_GruppenZeugnisAusgabe::gridZeigen()
{
    const QSignalBlocker still(grid);
    grid->setRowCount(int(m_zeilen.size()));
    for (int i = 0; i < m_zeilen.size(); ++i) {
        const TZeugnisZuordnung &z = m_zeilen.at(i);
        auto *aktiv = new QTableWidgetItem;
        aktiv->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        aktiv->setCheckState(z.Active ? Qt::Checked : Qt::Unchecked);
        grid->setItem(i, 0, aktiv);
        for (int col : {1, 2}) {
            auto *item = new QTableWidgetItem(col == 1 ? z.Beschreibung : z.Gruppe);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid->setItem(i, col, item);
        }
    }
    grid->resizeColumnToContents(0);
    GruppeFiltern(cbGruppe->currentText());
}

void TFrm_GruppenZeugnisAusgabe::GruppeFiltern(const QString &gruppe)
{
    for (int i = 0; i < m_zeilen.size(); ++i)
        grid->setRowHidden(i, !gruppe.isEmpty() && m_zeilen.at(i).Gruppe != gruppe);
}

void TFrm_GruppenZeugnisAusgabe::AlleSetzen(bool aktiv)
{
    for (int i = 0; i < m_zeilen.size(); ++i)
        if (m_zeilen.at(i).Active != aktiv)
            grid->item(i, 0)->setCheckState(aktiv ? Qt::Checked : Qt::Unchecked);
}

void TFrm_GruppenZeugnisAusgabe::btnStartClick()
{
    db::Connection *c = m_engine ? m_engine->Verbindung() : nullptr;
    if (!c)
        return;
    const int userId = MtnUser ? MtnUser->ID() : 0;
    QList<qint64> aktive;
    for (const TZeugnisZuordnung &z : std::as_const(m_zeilen))
        if (z.Active)
            aktive << z.ID;
    TGruppenAktion *engine = m_engine;
    const TZeugnisAuftraege e =
        ZeugnisAuftraegeEinreihen(*c, userId, aktive, m_abschnitte, [engine](qint64 sid, int klasse) {
            return engine->LeistungsdatenAendernErlaubt(sid, klasse);
        });
    for (int i = 0; i < e.nichtGefunden.size(); ++i)
        ui::MessageDialog(QStringLiteral("Nicht gefunden"), ui::mtInformation, ui::mbOK);
    if (!e.fehler.isEmpty()) {
        ui::MessageDialog(QStringLiteral("Die Zeugnisausgabe konnte nicht vorbereitet werden:\n") + e.fehler,
                          ui::mtError, ui::mbOK);
        return;
    }
    if (e.angehaengt == 0) {
        ui::MessageDialog(QStringLiteral("Keine Schüler für die Zeugnisausgabe gefunden."), ui::mtError,
                          ui::mbOKCancel);
        return;
    }
    if (ui::MessageDialog(
            QStringLiteral("Die Zeugnisse werden jetzt gedruckt. Falls Sie den Gruppenprozess erneut "
                           "starten wollen, warten Sie bitte unbedingt so lange, bis der laufende "
                           "Prozess beendet ist."),
            ui::mtInformation, ui::mbOKCancel) == ui::mrOk &&
        nachricht)
        nachricht(17, QStringLiteral("17$") + QString::number(userId));
}

TFrm_MahnungOptionen::TFrm_MahnungOptionen(TGruppenAktion *engine, TSchueler *schueler, QWidget *parent)
    : QDialog(parent), m_engine(engine), m_schueler(schueler)
{
    setObjectName(QStringLiteral("Frm_MahnungOptionen"));
    setWindowTitle(QStringLiteral("Mahnungen ausgeben"));
    if (m_schueler) {
        m_bedingung = m_schueler->Bedingung;
        m_werte = m_schueler->BedingungWerte;
    }
    auto *optionen = new QGroupBox(QStringLiteral("Optionen"), this);
    auto *optLay = new QVBoxLayout(optionen);
    rbBriefe = new QRadioButton(QStringLiteral("Mahnbriefe drucken"), optionen);
    rbBriefe->setObjectName(QStringLiteral("rbBriefe"));
    chbxNurOhneDatum = new QCheckBox(
        QStringLiteral("Nur Mahnungen berücksichtigen, bei denen das Mahndatum noch nicht gesetzt ist"),
        optionen);
    chbxNurOhneDatum->setObjectName(QStringLiteral("chbxNurOhneDatum"));
    rbListen = new QRadioButton(QStringLiteral("Mahnlisten drucken"), optionen);
    rbListen->setObjectName(QStringLiteral("rbListen"));
    chbxDatumSetzen = new QCheckBox(
        QStringLiteral("Aktuelles Datum als Mahndatum setzten sofern noch nicht vorhanden"), optionen);
    chbxDatumSetzen->setObjectName(QStringLiteral("chbxDatumSetzen"));
    rbBriefe->setChecked(true);
    chbxDatumSetzen->setChecked(true);
    auto *eingerueckt = new QHBoxLayout;
    eingerueckt->addSpacing(20);
    eingerueckt->addWidget(chbxNurOhneDatum);
    optLay->addWidget(rbBriefe);
    optLay->addLayout(eingerueckt);
    optLay->addWidget(rbListen);
    optLay->addWidget(chbxDatumSetzen);
    lblHinweis = new QLabel(QStringLiteral("Die Schülerliste wird auf die Schüler mit Mahnungen im aktuellen "
                                           "Abschnitt eingeschränkt."),
                            this);
    lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
    lblHinweis->setWordWrap(true);
    lblNichtGefunden = new QLabel(QStringLiteral("Keine zu mahnenden Schüler gefunden"), this);
    lblNichtGefunden->setObjectName(QStringLiteral("lblNichtGefunden"));
    lblNichtGefunden->hide();
    auto *knoepfe = new QDialogButtonBox(this);
    auto *btnDrucken =
        dgKnopf(knoepfe, QStringLiteral("Mahnungen drucken"), QDialogButtonBox::AcceptRole, "btnDrucken");
    auto *btnAbbrechen =
        dgKnopf(knoepfe, QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole, "btnAbbrechen");
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(optionen);
    lay->addWidget(lblHinweis);
    lay->addWidget(lblNichtGefunden);
    lay->addWidget(knoepfe);
    connect(rbBriefe, &QRadioButton::clicked, this, [this] {
        chbxNurOhneDatum->setEnabled(true);
        chbxDatumSetzen->setChecked(true);
    });
    connect(rbListen, &QRadioButton::clicked, this, [this] {
        chbxNurOhneDatum->setEnabled(false);
        chbxDatumSetzen->setChecked(false);
    });
    connect(btnDrucken, &QPushButton::clicked, this, &TFrm_MahnungOptionen::btnDruckenClick);
    connect(btnAbbrechen, &QPushButton::clicked, this, &TFrm_MahnungOptionen::reject);
}

void TFrm_MahnungOptionen::btnDruckenClick()
{
    if (!m_schueler || !TessilSettings)
        return;
    TMahnOptionen &o = TessilSettings->FMahnOptionen;
    o.Aktiv = true;
    o.Druckart = rbBriefe->isChecked() ? mdBriefe : mdListe;
    o.DatumEintragen = chbxDatumSetzen->isChecked();
    o.AusgabeNurOhneDatum = chbxNurOhneDatum->isChecked();
    lblHinweis->show();
    lblNichtGefunden->hide();
    const int sja = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnittID() : 0;
    const int abschnitt = EigeneSchuleObj ? EigeneSchuleObj->AktAbschnitt() : 1;
    const int jahr = EigeneSchuleObj ? EigeneSchuleObj->AktSchuljahr() : QDate::currentDate().year();
    // With only the marked students chosen the list keeps to them.
    QList<qint64> nur;
    if (m_engine && m_engine->AuswahlArt == TAuswahlArt::aaMarkiert) {
        m_engine->ListeFuellen();
        nur = m_engine->SchuelerListe();
        if (nur.isEmpty())
            nur << 0;
    }
    const TMahnBedingung b = MahnBedingung(m_bedingung, m_werte, o, sja, abschnitt, jahr, nur);
    m_schueler->Bedingung = b.bedingung;
    m_schueler->BedingungWerte = b.werte;
    m_schueler->Automatic = true;
    GemahnteSchueler = qMax(0, m_schueler->Lese_Daten());
    if (GemahnteSchueler == 0) {
        lblHinweis->hide();
        lblNichtGefunden->show();
    }
    if (o.Aktiv && o.DatumEintragen &&
        ui::MessageDialog(QStringLiteral("Jetzt das Mahndatum setzen?"), ui::mtConfirmation, ui::mbYesNo) ==
            ui::mrYes &&
        m_engine && m_engine->Verbindung()) {
        m_engine->ListeFuellen();
        QStringList zeilen;
        dgUeberAuswahl(
            *m_engine, [](TGruppenAufruf &a) { return MahnDatumSetzen(a, true); }, &zeilen);
        if (!zeilen.isEmpty())
            ui::MessageDialog(zeilen.join(QLatin1Char('\n')), ui::mtInformation, ui::mbOK);
    }
    ui::MessageDialog(
        QStringLiteral("Wechseln Sie nun in die Reportverwaltung, wählen Sie dort die Reportvorlage "
                       "für den Mahnungsdruck aus und starten Sie dann den Druckvorgang."),
        ui::mtInformation, ui::mbOK);
    if (GemahnteSchueler > 0)
        done(ui::mrOk);
}

void TFrm_MahnungOptionen::reject()
{
    if (TessilSettings)
        TessilSettings->FMahnOptionen.Init();
    if (m_schueler) {
        if (m_schueler->Bedingung != m_bedingung || m_schueler->BedingungWerte != m_werte) {
            m_schueler->Bedingung = m_bedingung;
            m_schueler->BedingungWerte = m_werte;
            m_schueler->Lese_Daten();
        }
        m_schueler->Automatic = false;
        if (db::Query *q = m_schueler->Datenquelle())
            q->first();
    }
    QDialog::reject();
}

} // namespace groups
