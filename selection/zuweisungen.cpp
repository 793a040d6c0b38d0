#include "selection/zuweisungen.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "ui/msgdialog.h"

namespace {

bool zwFehler(QString *fehler, const QString &text)
{
    if (fehler)
        *fehler = text;
    return false;
}

QString zwKeinRecht()
{
    return QStringLiteral("Sie dürfen die Leistungsdaten dieses Lernabschnitts nicht ändern.");
}

} // namespace

const QList<std::pair<QString, QString>> &ZuweisungsKursarten()
{
    static const QList<std::pair<QString, QString>> arten{
        {QStringLiteral("G"), QStringLiteral("G-Kurs")},
        {QStringLiteral("E"), QStringLiteral("E-Kurs")},
        {QStringLiteral("FFU"), QStringLiteral("Fachbezogener Förderunterricht")},
        {QStringLiteral("FUF"), QStringLiteral("Fachunabhängiger Förderunterricht")},
        {QStringLiteral("EGS1"), QStringLiteral("Ergänzungsstunden")},
        {QStringLiteral("EGSN"), QStringLiteral("Ergänzungsstunden mit Benotung")}};
    return arten;
}

QList<TZuweisung> TZuweisungenDaten::Lesen(qint64 abschnitt, QString *fehler)
{
    QList<TZuweisung> liste;
    db::ResultSet rs;
    if (!m_c.select(QStringLiteral("select Z.Fach_ID, F.FachKrz, Z.Kursart from SchuelerZuweisungen Z, "
                                   "EigeneSchule_Faecher F WHERE Z.Abschnitt_ID=? AND F.ID=Z.Fach_ID "
                                   "ORDER BY F.Sortierung, F.FachKrz"),
                    rs, {abschnitt})) {
        zwFehler(fehler, m_c.lastErrorText());
        return liste;
    }
    for (const QVariantList &r : rs.rows)
        liste.append({r[0].toLongLong(), r[1].toString(), r[2].toString()});
    return liste;
}

QList<TZuweisungsFach> TZuweisungenDaten::Faecher(qint64 abschnitt, QString *fehler)
{
    QList<TZuweisungsFach> liste;
    db::ResultSet rs;
    if (!m_c.select(QStringLiteral("SELECT L.Fach_ID, F.FachKrz, F.Bezeichnung, L.Kursart FROM "
                                   "SchuelerLeistungsdaten L, EigeneSchule_Faecher F WHERE L.Abschnitt_ID=? "
                                   "and F.ID=L.Fach_ID AND L.Kursart IN ('E', 'E_H', 'G', 'G_H') "
                                   "ORDER BY L.Sortierung"),
                    rs, {abschnitt})) {
        zwFehler(fehler, m_c.lastErrorText());
        return liste;
    }
    for (const QVariantList &r : rs.rows)
        liste.append({r[0].toLongLong(), r[1].toString(), r[2].toString(), r[3].toString()});
    return liste;
}

bool TZuweisungenDaten::Setzen(qint64 abschnitt, qint64 fach, const QString &kursart, bool darf,
                               QString *fehler)
{
    if (!darf)
        return zwFehler(fehler, zwKeinRecht());
    const QString ka = kursart.trimmed();
    bool bekannt = false;
    for (const auto &[k, t] : ZuweisungsKursarten())
        bekannt = bekannt || k == ka;
    if (!bekannt)
        return zwFehler(fehler, QStringLiteral("Kursart: \"%1\" ist keine der möglichen Kursarten.").arg(ka));
    if (fach <= 0)
        return zwFehler(fehler, QStringLiteral("Fach: Bitte wählen Sie ein Fach aus."));
    db::Transaction t(m_c);
    qint64 betroffen = 0;
    if (!t.isActive() ||
        !m_c.execute(QStringLiteral("UPDATE SchuelerZuweisungen SET Kursart=? WHERE Abschnitt_ID=? AND Fach_ID=?"),
                     {ka, abschnitt, fach}, &betroffen) ||
        (betroffen < 1 &&
         !m_c.execute(QStringLiteral("INSERT INTO SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) "
                                     "VALUES (?,?,?)"),
                      {abschnitt, fach, ka})) ||
        !t.commit())
        return zwFehler(fehler, QStringLiteral("Die Zuweisung konnte nicht gespeichert werden: ") +
                                     m_c.lastErrorText());
    return true;
}

bool TZuweisungenDaten::Loeschen(qint64 abschnitt, qint64 fach, bool darf, QString *fehler)
{
    if (!darf)
        return zwFehler(fehler, zwKeinRecht());
    if (!m_c.execute(QStringLiteral("DELETE FROM SchuelerZuweisungen WHERE Abschnitt_ID=? AND Fach_ID=?"),
                     {abschnitt, fach}))
        return zwFehler(fehler, QStringLiteral("Die Zuweisung konnte nicht gelöscht werden: ") +
                                     m_c.lastErrorText());
    return true;
}

int TZuweisungenDaten::VorhandeneFaecherUebernehmen(qint64 abschnitt, bool darf, QString *fehler)
{
    if (!darf) {
        zwFehler(fehler, zwKeinRecht());
        return -1;
    }
    QString f;
    const QList<TZuweisungsFach> faecher = Faecher(abschnitt, &f);
    if (!f.isEmpty()) {
        zwFehler(fehler, f);
        return -1;
    }
    db::Transaction t(m_c);
    if (!t.isActive()) {
        zwFehler(fehler, m_c.lastErrorText());
        return -1;
    }
    // only subjects without a row; a subject listed twice gets one row
    int neu = 0;
    for (const TZuweisungsFach &z : faecher) {
        const QVariant da = m_c.scalar(
            QStringLiteral("select count(*) from SchuelerZuweisungen where Abschnitt_ID=? and Fach_ID=?"),
            {abschnitt, z.Fach_ID});
        if (!da.isValid() ||
            (da.toInt() == 0 &&
             !m_c.execute(QStringLiteral("INSERT INTO SchuelerZuweisungen (Abschnitt_ID, Fach_ID, Kursart) "
                                         "VALUES (?,?,?)"),
                          {abschnitt, z.Fach_ID, z.Kursart.trimmed()}))) {
            zwFehler(fehler, QStringLiteral("Die Fächer konnten nicht übernommen werden: ") + m_c.lastErrorText());
            return -1;
        }
        if (da.toInt() == 0)
            ++neu;
    }
    if (!t.commit()) {
        zwFehler(fehler, QStringLiteral("Die Fächer konnten nicht übernommen werden: ") + m_c.lastErrorText());
        return -1;
    }
    return neu;
}

TFrm_Zuweisungen::TFrm_Zuweisungen(TZuweisungenDaten &daten, QWidget *parent) : QDialog(parent), m_daten(daten)
{
    setObjectName(QStringLiteral("Frm_Zuweisungen"));
    setWindowTitle(QStringLiteral("Zuweisungen"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    auto *kopf = new QLabel(QStringLiteral("Zuweisungen für "), this);
    lay->addWidget(kopf);
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f = lblName->font();
    f.setBold(true);
    lblName->setFont(f);
    lay->addWidget(lblName);
    grd = new QTableWidget(0, 2, this);
    grd->setObjectName(QStringLiteral("grdZuweisungen"));
    grd->setHorizontalHeaderLabels({QStringLiteral("Fach"), QStringLiteral("Kursart")});
    grd->horizontalHeader()->setStretchLastSection(true);
    grd->setColumnWidth(0, 160);
    grd->verticalHeader()->hide();
    grd->setSelectionBehavior(QAbstractItemView::SelectRows);
    grd->setSelectionMode(QAbstractItemView::SingleSelection);
    lay->addWidget(grd, 1);
    auto *knoepfe = new QHBoxLayout;
    btnNeu = new QPushButton(QStringLiteral("Hinzufügen"), this);
    btnLoeschen = new QPushButton(QStringLiteral("Löschen"), this);
    btnUebernehmen = new QPushButton(QStringLiteral("Vorhandene Fächer übernehmen"), this);
    btnUebernehmen->setObjectName(QStringLiteral("btnUebernehmen"));
    knoepfe->addWidget(btnNeu);
    knoepfe->addWidget(btnLoeschen);
    knoepfe->addStretch();
    knoepfe->addWidget(btnUebernehmen);
    lay->addLayout(knoepfe);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Close, this);
    box->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(box);
    resize(520, 360);
    connect(btnNeu, &QPushButton::clicked, this, &TFrm_Zuweisungen::neueZeile);
    connect(btnLoeschen, &QPushButton::clicked, this, &TFrm_Zuweisungen::zeileLoeschen);
    connect(btnUebernehmen, &QPushButton::clicked, this, &TFrm_Zuweisungen::uebernehmen);
}

void TFrm_Zuweisungen::Zeigen(qint64 abschnitt, const QString &nachVorname, bool darf)
{
    m_abschnitt = abschnitt;
    m_darf = darf;
    lblName->setText(nachVorname);
    for (QPushButton *b : {btnNeu, btnLoeschen, btnUebernehmen})
        b->setEnabled(darf && abschnitt > 0);
    neuLaden();
}

void TFrm_Zuweisungen::neuLaden()
{
    m_faecher = m_daten.Faecher(m_abschnitt);
    const QList<TZuweisung> zeilen = m_daten.Lesen(m_abschnitt);
    grd->setRowCount(0);
    for (const TZuweisung &z : zeilen) {
        const int r = grd->rowCount();
        grd->insertRow(r);
        auto *fach = new QComboBox(grd);
        for (const TZuweisungsFach &f : m_faecher)
            fach->addItem(f.FachKrz, f.Fach_ID);
        if (fach->findData(z.Fach_ID) < 0)
            fach->addItem(z.FachKrz, z.Fach_ID);
        fach->setCurrentIndex(fach->findData(z.Fach_ID));
        fach->setEnabled(false); // the subject is the row's key
        auto *art = new QComboBox(grd);
        for (const auto &[k, t] : ZuweisungsKursarten())
            art->addItem(t, k);
        art->setCurrentIndex(art->findData(z.Kursart.trimmed()));
        art->setEnabled(m_darf);
        grd->setCellWidget(r, 0, fach);
        grd->setCellWidget(r, 1, art);
        connect(art, &QComboBox::activated, this, [this, art] {
            for (int i = 0; i < grd->rowCount(); ++i)
                if (grd->cellWidget(i, 1) == art)
                    ZeileSpeichern(i);
        });
    }
}

bool TFrm_Zuweisungen::ZeileSpeichern(int zeile)
{
    auto *fach = qobject_cast<QComboBox *>(grd->cellWidget(zeile, 0));
    auto *art = qobject_cast<QComboBox *>(grd->cellWidget(zeile, 1));
    if (!fach || !art)
        return false;
    QString fehler;
    if (!m_daten.Setzen(m_abschnitt, fach->currentData().toLongLong(), art->currentData().toString(), m_darf,
                        &fehler)) {
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
        return false;
    }
    neuLaden();
    return true;
}

void TFrm_Zuweisungen::neueZeile()
{
    // a new row takes a subject of the section that has none yet
    QList<qint64> belegt;
    for (const TZuweisung &z : m_daten.Lesen(m_abschnitt))
        belegt << z.Fach_ID;
    for (const TZuweisungsFach &f : m_faecher)
        if (!belegt.contains(f.Fach_ID)) {
            QString fehler;
            if (!m_daten.Setzen(m_abschnitt, f.Fach_ID, QStringLiteral("G"), m_darf, &fehler))
                ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
            neuLaden();
            return;
        }
    ui::MessageDialog(QStringLiteral("Alle Fächer mit E- oder G-Kurs haben bereits eine Zuweisung."),
                      ui::mtInformation, ui::mbOK);
}

void TFrm_Zuweisungen::zeileLoeschen()
{
    const int r = grd->currentRow();
    auto *fach = r >= 0 ? qobject_cast<QComboBox *>(grd->cellWidget(r, 0)) : nullptr;
    if (!fach)
        return;
    QString fehler;
    if (!m_daten.Loeschen(m_abschnitt, fach->currentData().toLongLong(), m_darf, &fehler))
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    neuLaden();
}

void TFrm_Zuweisungen::uebernehmen()
{
    QString fehler;
    if (m_daten.VorhandeneFaecherUebernehmen(m_abschnitt, m_darf, &fehler) < 0)
        ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
    neuLaden();
}
