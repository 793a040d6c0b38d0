/*
 * Offers a filter for student records in which a chosen field is empty. FehlendeEintraegeAngebot
 * reads the definitions from a table and sorts them into usable and rejected ones by testing each
 * against the database; FehlEintragBedingung turns a usable one into an SQL condition. The dialog
 * lets the user try conditions through callbacks in its host structure, each combined with the
 * condition that was active before, and cancelling after a test asks the host to restore that
 * state.
 */
#include "selection/fehlendeeintraege.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/datamodule/studentlist.h"
#include "core/db/connection.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "selection/bedingungspruefer.h"

namespace selection {

// Opens the table if it is not active yet; if that fails, the offer comes back empty. The table's
// cursor is moved by the read.
TFehlAngebot FehlendeEintraegeAngebot(db::Dataset &tabelle, const QString &schulform,
                                      db::Connection &connection)
{
    TFehlAngebot a;
    if (!tabelle.isActive() && !tabelle.open())
        return a;
    QSet<QString> spalten;
    for (const db::ColumnInfo &c : connection.columns(QStringLiteral("Schueler")))
        spalten.insert(c.name.toLower());
    QSet<QString> listenTabellen;
    for (const QString &t : SchuelerListeTabellen())
        listenTabellen.insert(t.toLower());
    const TBedingungsPruefer pruefer = TBedingungsPruefer::fuer(connection);
    auto text = [&](const char *feld, bool *ok) {
        db::Field *f = tabelle.findField(QString::fromLatin1(feld));
        if (!f)
            *ok = false;
        return f ? f->asString().trimmed() : QString();
    };
    for (bool weiter = tabelle.first(); weiter && !tabelle.eof(); weiter = tabelle.next()) {
        bool ok = true;
        const QString sf = text("Schulform", &ok);
        // The dashes on both sides make this a search for whole keys: "AB-CD" becomes "-AB-CD-",
        // which contains "-CD-" but not "-C-". An empty entry applies to every school form. Rows
        // for other forms are skipped and do not count as rejected.
        if (!sf.isEmpty() && !(u'-' + sf + u'-').contains(u'-' + schulform + u'-'))
            continue;
        TFehlEintrag e{text("Beschreibung", &ok), text("Feldname", &ok), text("SQLText", &ok),
                       text("Tabellen", &ok), QString()};
        bool typOk = true;
        e.Feldtyp = text("Feldtyp", &typOk);
        // A table without this column still yields entries; "?" is not "S", so they get the plain
        // NULL test.
        if (!typOk)
            e.Feldtyp = QStringLiteral("?");
        bool gueltig = !e.Beschreibung.isEmpty();
        if (e.Tabellen.isEmpty()) {
            // Without tables the entry is a simple column test, so the name must be a column of
            // Schueler. Names are compared in lower case on both sides.
            gueltig = gueltig && spalten.contains(e.Feldname.toLower());
        } else {
            // A fragment runs inside the list's own statement: its tables must be joined there.
            for (const QString &t : e.Tabellen.split(u',', Qt::SkipEmptyParts))
                gueltig = gueltig && listenTabellen.contains(t.trimmed().toLower()) &&
                          pruefer.istSchulTabelle(t.trimmed());
            // The fragment continues an expression, hence the "1=1 " before it;
            // FehlEintragBedingung must use the same prefix, so that what was tested is what runs.
            // The check is skipped when a table was already refused.
            gueltig = gueltig && pruefer.bedingungPruefen(QStringLiteral("1=1 ") + e.SQLText);
        }
        if (gueltig)
            a.Eintraege << e;
        else
            a.Abgelehnt << (e.Beschreibung.isEmpty() ? e.Feldname : e.Beschreibung);
    }
    std::sort(a.Eintraege.begin(), a.Eintraege.end(),
              [](const TFehlEintrag &x, const TFehlEintrag &y) { return x.Beschreibung < y.Beschreibung; });
    return a;
}

// Expects an entry accepted by FehlendeEintraegeAngebot, because the field name and the fragment
// go into the SQL as they are.
SqlBedingung FehlEintragBedingung(const TFehlEintrag &e)
{
    if (!e.Tabellen.isEmpty())
        return SqlBedingung(QStringLiteral("1=1 ") + e.SQLText);
    const QString spalte = QStringLiteral("Schueler.") + e.Feldname;
    // Fields of type "S" get a second comparison with a bound value besides the NULL test; %1 is
    // filled in at both places.
    if (e.Feldtyp == QStringLiteral("S"))
        return SqlBedingung(QStringLiteral("(%1 IS NULL OR %1=:fehlLeer)").arg(spalte),
                            {{QStringLiteral("fehlLeer"), QString()}});
    return SqlBedingung(spalte + QStringLiteral(" IS NULL"));
}

} // namespace selection

TFrm_FilterFehlEndeEintraege::TFrm_FilterFehlEndeEintraege(const selection::TFehlAngebot &angebot, Host host,
                                                           QWidget *parent)
    : QDialog(parent), m_eintraege(angebot.Eintraege), m_host(std::move(host))
{
    setObjectName(QStringLiteral("TFrm_FilterFehlEndeEintraege"));
    setWindowTitle(QStringLiteral("Auf fehlende Feldeinträge filtern"));
    auto *haupt = new QVBoxLayout(this);
    haupt->addWidget(new QLabel(QStringLiteral("Zu untersuchendes Feld"), this));
    cbxFeld = new QComboBox(this);
    cbxFeld->setObjectName(QStringLiteral("cbxFeld"));
    // Combo box row i is entry i of m_eintraege; Testen relies on this, so neither may be sorted
    // or filtered alone.
    for (const selection::TFehlEintrag &e : m_eintraege)
        cbxFeld->addItem(e.Beschreibung);
    haupt->addWidget(cbxFeld);
    lblStatus = new QLabel(m_host.AndererFilterAktiv ? QStringLiteral("Achtung: Anderer Filter bereits Aktiv")
                                                     : QStringLiteral("Kein anderer Filter akiv"),
                           this);
    haupt->addWidget(lblStatus);
    auto *knoepfe = new QHBoxLayout;
    btnTesten = new QPushButton(QStringLiteral("Testen"), this);
    btnUebernehmen = new QPushButton(QStringLiteral("Übernehmen"), this);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    btnTesten->setDefault(true);
    // Stays disabled until a test has found at least one record.
    btnUebernehmen->setEnabled(false);
    knoepfe->addStretch();
    for (QPushButton *b : {btnTesten, btnUebernehmen, btnAbbrechen})
        knoepfe->addWidget(b);
    haupt->addLayout(knoepfe);
    // The entries were added before the signal was connected, so the initial state has to be set
    // by hand.
    btnTesten->setEnabled(!cbxFeld->currentText().isEmpty());
    connect(cbxFeld, &QComboBox::currentTextChanged, this,
            [this](const QString &t) { btnTesten->setEnabled(!t.isEmpty()); });
    connect(btnTesten, &QPushButton::clicked, this, [this] { Testen(); });
    connect(btnUebernehmen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAbbrechen, &QPushButton::clicked, this, &QDialog::reject);
    setFixedSize(sizeHint().expandedTo(QSize(420, 0)));
}

// Returns the host's count, or -1 when nothing is selected or no test callback is set.
int TFrm_FilterFehlEndeEintraege::Testen()
{
    const int i = cbxFeld->currentIndex();
    if (i < 0 || i >= m_eintraege.size() || !m_host.Testen)
        return -1;
    // Each test replaces the previous one: always from the remembered condition.
    const selection::SqlBedingung teil = selection::FehlEintragBedingung(m_eintraege.at(i));
    // Without an earlier condition the new one stands alone; otherwise both must hold. Testing
    // field A and then field B thus gives "old and B", not "old and A and B".
    const selection::SqlBedingung b =
        m_host.AlteBedingung.isEmpty()
            ? teil
            : selection::SqlBedingung(m_host.AlteBedingung.text(), m_host.AlteBedingung.werte()).und(teil);
    // Set before the host is called, since from then on its filter may have changed and reject()
    // must restore it.
    m_getestet = true;
    const int n = m_host.Testen(b, m_host.AlteBedingungText +
                                       QStringLiteral(", %1 ist leer").arg(cbxFeld->currentText()));
    btnUebernehmen->setEnabled(n > 0);
    return n;
}

// Escape and closing the window also end up here, so they undo a tested filter just like the
// cancel button. Without a test the host is not called.
void TFrm_FilterFehlEndeEintraege::reject()
{
    if (m_getestet && m_host.Wiederherstellen)
        m_host.Wiederherstellen();
    QDialog::reject();
}
