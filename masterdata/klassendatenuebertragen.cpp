/*
 * Copies chosen fields of one class row into SchuelerLernabschnittsdaten and supplies the dialog
 * in which the fields are ticked. KlassenDatenAngebote yields the options to offer, AddOption
 * turns an option into a tick box, and done() collects the ticked numbers in SelectedOptions.
 * Uebertragen takes such numbers, reads the class row, lets KlassenDatenZuweisungen turn row and
 * options into column/value pairs, and builds a single update from them. The option number is the
 * link between these steps: it is the box's tag and the key tested in the option set.
 */
#include "masterdata/klassendatenuebertragen.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "masterdata/masterdatahooks.h"

// The third value of an entry is its preselection; Klassenart is the one that starts unticked.
// With the class kind shown, a BK gets 25, 30, 40, 50, 60, 70 in this order; another school form
// than BK or SB ends at 60.
QList<TKlassenDatenAngebot> KlassenDatenAngebote(TSchulForm sf, bool klassenartGezeigt)
{
    QList<TKlassenDatenAngebot> a{{kdoFolgeklasse, QStringLiteral("Folgeklasse"), true}};
    if (klassenartGezeigt)
        a.append({kdoKlassenart, QStringLiteral("Klassenart"), false});
    a.append({kdoGliederung, QStringLiteral("Gliederung"), true});
    a.append({kdoPruefOrdnung, QStringLiteral("Prüfungsordnung"), true});
    a.append({kdoOrgForm, QStringLiteral("Organisationsform"), true});
    if (sf == sfBK || sf == sfSB)
        a.append({kdoFachklasse, QStringLiteral("Fachklasse"), true});
    return a;
}

// An empty or NULL class value yields no assignment, so the copy leaves the student's column as it
// is instead of clearing it. Options {40, 25} with ASDSchulformNr "A01" and folgeklasseId 17 give
// ASDSchulgliederung="A01", then Folgeklasse_ID=17.
QList<TKlassenZuweisung> KlassenDatenZuweisungen(const QVariantMap &klasse, const QSet<int> &optionen,
                                                 const QVariant &folgeklasseId)
{
    QList<TKlassenZuweisung> z;
    const auto text = [&](int option, const char *spalte, const char *quelle) {
        const QString wert = klasse.value(QLatin1String(quelle)).toString();
        if (optionen.contains(option) && !wert.isEmpty())
            z.append({QLatin1String(spalte), wert});
    };
    const auto zahl = [&](int option, const char *spalte, const QVariant &wert) {
        if (optionen.contains(option) && wert.isValid() && !wert.isNull())
            z.append({QLatin1String(spalte), wert});
    };
    text(kdoPruefOrdnung, "PruefOrdnung", "PruefOrdnung");
    // Source and target names differ here: the class keeps this value in ASDSchulformNr, the
    // learning section in ASDSchulgliederung.
    text(kdoGliederung, "ASDSchulgliederung", "ASDSchulformNr");
    zahl(kdoFachklasse, "Fachklasse_ID", klasse.value(QStringLiteral("Fachklasse_ID")));
    text(kdoOrgForm, "OrgFormKrz", "OrgFormKrz");
    text(kdoKlassenart, "Klassenart", "Klassenart");
    zahl(kdoFolgeklasse, "Folgeklasse_ID", folgeklasseId);
    return z;
}

bool TKlassenDatenUebertragung::Uebertragen(qint64 klassenId, const QSet<int> &optionen)
{
    // Both results are reset first, so after a failure or an empty selection Geaendert() is 0 and
    // not the count of an earlier call.
    m_fehler.clear();
    m_geaendert = 0;
    // The main window's action reaches this without the button's check.
    if (!MasterdataDarf(12)) {
        m_fehler = QStringLiteral("Sie haben keine Berechtigung, Klassendaten auf Schüler zu übertragen.");
        return false;
    }
    db::ResultSet kl;
    if (!m_con.select(
            QStringLiteral("select Klasse, FKlasse, Schuljahresabschnitts_ID, PruefOrdnung, "
                           "ASDSchulformNr, Fachklasse_ID, OrgFormKrz, Klassenart from Klassen where ID=?"),
            kl, {klassenId})) {
        m_fehler = m_con.lastErrorText();
        return false;
    }
    if (kl.rows.isEmpty()) {
        m_fehler = QStringLiteral("Die Klasse gibt es nicht mehr.");
        return false;
    }
    QVariantMap klasse;
    for (int i = 0; i < kl.columns.size(); ++i)
        klasse.insert(kl.columns.at(i).name, kl.rows.first().at(i));
    // Stays invalid when the option is not chosen or FKlasse is empty, and is then dropped by
    // KlassenDatenZuweisungen. The name is looked up within the term of the class itself, because
    // the same class name can occur in several terms.
    QVariant folgeklasse;
    const QString fKlasse = klasse.value(QStringLiteral("FKlasse")).toString();
    if (optionen.contains(kdoFolgeklasse) && !fKlasse.isEmpty()) {
        folgeklasse = m_con.scalar(
            QStringLiteral("select ID from Klassen where Klasse=? and Schuljahresabschnitts_ID=?"),
            {fKlasse, klasse.value(QStringLiteral("Schuljahresabschnitts_ID"))});
    }
    const QList<TKlassenZuweisung> zuweisungen = KlassenDatenZuweisungen(klasse, optionen, folgeklasse);
    // Nothing to write counts as success; without this exit the statement would have an empty set
    // list.
    if (zuweisungen.isEmpty())
        return true;
    // Column names come from the literals in KlassenDatenZuweisungen, values are bound. The order
    // of werte must follow the placeholders, so klassenId comes last, for the where clause:
    // "PruefOrdnung=?,Folgeklasse_ID=?" goes with {text, 17, klassenId}.
    QStringList setzen;
    QVariantList werte;
    for (const TKlassenZuweisung &z : zuweisungen) {
        setzen << z.spalte + QStringLiteral("=?");
        werte << z.wert;
    }
    werte << klassenId;
    // One statement for the class: only the main sections of active students.
    db::Transaction t(m_con);
    qint64 anzahl = 0;
    if (!m_con.execute(
            QStringLiteral("update SchuelerLernabschnittsdaten set %1 where Klassen_ID=? and WechselNr=0 "
                           "and (Hochrechnung is null or Hochrechnung=0) and Schueler_ID in "
                           "(select ID from Schueler where Status=2)")
                .arg(setzen.join(QLatin1Char(','))),
            werte, &anzahl) ||
        !t.commit()) {
        // The early return leaves the transaction uncommitted, and its end of scope rolls the
        // update back.
        m_fehler = m_con.lastErrorText();
        return false;
    }
    m_geaendert = int(anzahl);
    return true;
}

// ---------------------------------------------------------------- dialog

TFrm_KlassenDatenAuswahl::TFrm_KlassenDatenAuswahl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrm_KlassenDatenAuswahl"));
    auto *lay = new QVBoxLayout(this);
    auto *seiten = new QTabWidget(this);
    auto *allgemein = new QWidget(seiten);
    allgemein->setObjectName(QStringLiteral("tsAllgemein"));
    m_optionen = new QVBoxLayout(allgemein);
    // The stretch stays the last item because AddOption inserts before it; it pushes the boxes to
    // the top of the page.
    m_optionen->addStretch(1);
    seiten->addTab(allgemein, QStringLiteral("Allgemeine Angaben"));
    lay->addWidget(seiten);
    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    lay->addWidget(knoepfe);
}

QCheckBox *TFrm_KlassenDatenAuswahl::AddOption(const QString &caption, int nummer, bool vorbelegt)
{
    auto *box = new QCheckBox(caption, m_optionen->parentWidget());
    box->setObjectName(QStringLiteral("chbx%1").arg(nummer));
    box->setProperty("tag", nummer);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    box->setChecked(vorbelegt);
    // At the top, after those added before.
    m_optionen->insertWidget(int(m_boxen.size()), box);
    m_boxen.append(box);
    return box;
}

// OK, Cancel and Escape all end here. The list is emptied first, so a cancelled dialog does not
// hand out an earlier choice, and it is filled before QDialog::done, whose signals may already
// lead to a reader of SelectedOptions.
void TFrm_KlassenDatenAuswahl::done(int r)
{
    SelectedOptions.clear();
    if (r == QDialog::Accepted)
        for (QCheckBox *b : std::as_const(m_boxen))
            if (b->isChecked())
                SelectedOptions.append(b->property("tag").toInt());
    QDialog::done(r);
}
