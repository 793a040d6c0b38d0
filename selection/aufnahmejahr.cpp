/*
 * Settles the section, grade level, class and branch for newly admitted students. The rules class
 * reads the lists from the database and has the TSJA_Verwalter find or fill later sections, while
 * the dialog shows the results and turns the selection back into IDs. A choice number from 1 to 3
 * links the two. Choosing a section first runs Vorbereiten and then reads the classes, because a
 * copy may just have added them. The public fields of the rules must be set before the dialog is
 * built, since its constructor already asks for the texts. Presets must start with the section,
 * which resets grade level and class.
 */
#include "selection/aufnahmejahr.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/school/sjaverwalter.h"
#include "ui/msgdialog.h"

TAufnahmejahrRegeln::TAufnahmejahrRegeln(db::Connection &c, TSJA_Verwalter &verwalter)
    : m_con(c), m_verwalter(verwalter)
{
}

QStringList TAufnahmejahrRegeln::Auswahltexte() const
{
    // Without a callback the text is just year and section, so 2025 and 1 give "2025/1".
    const auto text = [this](int j, int a) { return AbschnittText ? AbschnittText(j, a) : QStringLiteral("%1/%2").arg(j).arg(a); };
    QStringList out{text(AktJahr, AktAbschnitt)};
    // In section 1 of 2025 the choices are 2025/1, 2025/2 and 2026/1; in section 2 only 2025/2 and
    // 2026/1. The position in the list plus one is the choice number, so the order must match the
    // steps AbschnittFuer takes.
    if (AktAbschnitt == 1) {
        out << text(AktJahr, 2) << text(AktJahr + 1, 1);
    } else {
        out << text(AktJahr + 1, 1);
    }
    return out;
}

// Walks forward from the current section through its neighbours: choice 1 takes no step, 2 takes
// one, 3 takes two.
int TAufnahmejahrRegeln::AbschnittFuer(int art)
{
    if (art == 1)
        return AktAbschnittID;
    if (art != 2 && art != 3)
        return 0;
    const int naechster = m_verwalter.NachbarSJA_ID(AktAbschnittID, 1);
    // A failed first step ends the walk here, so the second never starts from an invalid ID.
    if (art == 2 || naechster <= 0)
        return naechster;
    return m_verwalter.NachbarSJA_ID(naechster, 1);
}

bool TAufnahmejahrRegeln::Vorbereiten(int art, bool *kopiert)
{
    Meldung.clear();
    if (kopiert)
        *kopiert = false;
    if (art != 2 && art != 3)
        return true;
    // All target IDs are collected before anything is copied, so a missing second section leaves
    // the first one untouched.
    QList<int> ziele;
    const int naechster = m_verwalter.NachbarSJA_ID(AktAbschnittID, 1);
    if (naechster <= 0) {
        Meldung = QStringLiteral("Der folgende Lernabschnitt konnte nicht angelegt werden.");
        return false;
    }
    ziele << naechster;
    if (art == 3) {
        const int danach = m_verwalter.NachbarSJA_ID(naechster, 1);
        if (danach <= 0) {
            Meldung = QStringLiteral("Der übernächste Lernabschnitt konnte nicht angelegt werden.");
            return false;
        }
        ziele << danach;
    }
    for (int ziel : ziele) {
        // A section that already has data is skipped, which makes choosing the same section
        // repeatedly harmless to its classes.
        if (m_verwalter.AbschnittsdatenVorhanden(ziel))
            continue;
        // The source is the current section for both targets, not the one filled just before.
        if (!m_verwalter.SchuljahresabschnittsdatenAnlegen(AktAbschnittID, ziel)) {
            Meldung = m_verwalter.MessageText();
            return false;
        }
        // Stays true even if the next target fails, so the caller must look at *kopiert also after
        // a false result.
        if (kopiert)
            *kopiert = true;
    }
    return true;
}

// A failed query gives an empty list, which the caller can't tell from a school without visible
// grade levels.
QList<TAufnahmeJahrgang> TAufnahmejahrRegeln::Jahrgaenge() const
{
    QList<TAufnahmeJahrgang> out;
    db::ResultSet rs;
    if (!m_con.select(QStringLiteral("SELECT ID, InternKrz, ASDJahrgang FROM EigeneSchule_Jahrgaenge WHERE "
                                     "Sichtbar=? ORDER BY Sortierung, InternKrz"),
                      rs, {QStringLiteral("+")}))
        return out;
    for (const QVariantList &r : rs.rows)
        out.append({r.value(0).toInt(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

QList<TAufnahmeKlasse> TAufnahmejahrRegeln::Klassen(int sjaId, int jahrgangId) const
{
    QList<TAufnahmeKlasse> out;
    QString sql = QStringLiteral("SELECT ID, Klasse FROM Klassen WHERE Schuljahresabschnitts_ID=? AND Sichtbar=?");
    QVariantList werte{sjaId, QStringLiteral("+")};
    // A grade level of 0 or -1 means none is chosen and leaves the filter out. The value is
    // appended together with its placeholder so that both stay in the same order.
    if (SF != sfG && jahrgangId > 0) {
        sql += QStringLiteral(" AND Jahrgang_ID=?");
        werte << jahrgangId;
    }
    sql += QStringLiteral(" ORDER BY Sortierung, Klasse");
    db::ResultSet rs;
    if (!m_con.select(sql, rs, werte))
        return out;
    for (const QVariantList &r : rs.rows)
        out.append({r.value(0).toInt(), r.value(1).toString()});
    return out;
}

QList<TAufnahmeGliederung> TAufnahmejahrRegeln::Gliederungen() const
{
    QList<TAufnahmeGliederung> out;
    db::ResultSet rs;
    if (!m_con.select(QStringLiteral("SELECT SGL, Schulform, Schulform2 FROM EigeneSchule_Schulformen WHERE "
                                     "SGL IS NOT NULL ORDER BY Sortierung, SGL"),
                      rs))
        return out;
    for (const QVariantList &r : rs.rows)
        out.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString()});
    return out;
}

// --- window

TFrm_Aufnahmejahr::TFrm_Aufnahmejahr(TAufnahmejahrRegeln &regeln, QWidget *parent)
    : QDialog(parent), m_regeln(regeln)
{
    setObjectName(QStringLiteral("TFrm_Aufnahmejahr"));
    setWindowTitle(QStringLiteral("Aufnahmejahr festlegen"));
    auto *lay = new QVBoxLayout(this);
    auto *frage1 = new QLabel(
        QStringLiteral("Welches Schuljahr soll bei den neu aufzunehmenden Schülern eingetragen werden?"), this);
    frage1->setWordWrap(true);
    lay->addWidget(frage1);
    auto *gruppe = new QButtonGroup(this);
    const QStringList texte = regeln.Auswahltexte();
    // All three buttons are created even when there are two texts; the surplus one is hidden. So
    // rb[] holds no null pointer once the constructor has run.
    for (int i = 0; i < 3; ++i) {
        rb[i] = new QRadioButton(texte.value(i), this);
        rb[i]->setObjectName(QStringLiteral("rbAbschnitt%1").arg(i + 1));
        rb[i]->setVisible(i < texte.size());
        // The button ID is the choice number that idClicked hands to gewaehlt.
        gruppe->addButton(rb[i], i + 1);
        lay->addWidget(rb[i]);
    }
    auto *frage2 = new QLabel(QStringLiteral("Welcher Jahrgang, welche Klasse und welche Gliederung soll bei den "
                                             "neu aufzunehmenden Schülern eingetragen werden?"),
                              this);
    frage2->setWordWrap(true);
    lay->addWidget(frage2);
    auto *form = new QFormLayout;
    cbJahrgang = new QComboBox(this);
    cbJahrgang->setObjectName(QStringLiteral("cbJahrgang"));
    // The blank entry carries 0, which AufnahmeJahrgangID reports as -1.
    cbJahrgang->addItem(QString(), 0);
    m_jahrgaenge = regeln.Jahrgaenge();
    for (const TAufnahmeJahrgang &j : m_jahrgaenge)
        cbJahrgang->addItem(j.InternKrz, j.ID);
    cbKlasse = new QComboBox(this);
    cbKlasse->setObjectName(QStringLiteral("cbKlasse"));
    cbGliederung = new QComboBox(this);
    cbGliederung->setObjectName(QStringLiteral("cbGliederung"));
    cbGliederung->addItem(QString(), QString());
    // The user sees Schulform2 where there is one, but the stored value is the SGL.
    for (const TAufnahmeGliederung &g : regeln.Gliederungen())
        cbGliederung->addItem(g.Schulform2.isEmpty() ? g.SGL : g.Schulform2, g.SGL);
    form->addRow(QStringLiteral("Jahrgang"), cbJahrgang);
    form->addRow(QStringLiteral("Klasse"), cbKlasse);
    form->addRow(QStringLiteral("Gliederung"), cbGliederung);
    lay->addLayout(form);
    auto *unten = new QHBoxLayout;
    chbxNichtMehr = new QCheckBox(QStringLiteral("Nicht mehr nachfragen"), this);
    chbxNichtMehr->setObjectName(QStringLiteral("chbxNichtMehr"));
    unten->addWidget(chbxNichtMehr);
    auto *knoepfe = new QDialogButtonBox(this);
    knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    unten->addWidget(knoepfe, 1);
    lay->addLayout(unten);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The signals are connected after the lists are filled; otherwise adding the first grade level
    // entry would already trigger a class query.
    connect(gruppe, &QButtonGroup::idClicked, this, [this](int id) { gewaehlt(id); });
    connect(cbJahrgang, &QComboBox::currentIndexChanged, this, [this] { KlassenFuellen(); });
    setMinimumWidth(520);
    adjustSize();
}

// Returns 0 as long as no section has been chosen.
int TFrm_Aufnahmejahr::AufnahmeArt() const
{
    for (int i = 0; i < 3; ++i)
        if (rb[i]->isChecked())
            return i + 1;
    return 0;
}

void TFrm_Aufnahmejahr::setAufnahmeArt(int art)
{
    // isVisibleTo also works before the dialog is shown, when isVisible would still be false. It
    // turns down choice 3 when only two are offered.
    if (art < 1 || art > 3 || !rb[art - 1]->isVisibleTo(this))
        return;
    rb[art - 1]->setChecked(true);
    // setChecked doesn't emit idClicked, so the follow-up work has to be called directly.
    gewaehlt(art);
}

// Runs after a choice by click or by setAufnahmeArt. It drops the selected class and, if the list
// has a grade level with the default ASD code, replaces the selected one with it.
void TFrm_Aufnahmejahr::gewaehlt(int art)
{
    cbKlasse->clear();
    bool kopiert = false;
    // A failure is only reported; the lists below are still filled for the chosen section.
    if (!m_regeln.Vorbereiten(art, &kopiert))
        ui::MessageDialog(m_regeln.Meldung, ui::mtError, ui::mbOK);
    // The program's own queries are refreshed before this dialog reads its list.
    if (kopiert && KlassenNeuGelesen)
        KlassenNeuGelesen();
    const QString asd = m_regeln.VorgabeASDJahrgang();
    for (const TAufnahmeJahrgang &j : m_jahrgaenge)
        if (j.ASDJahrgang == asd) {
            // The first match wins if several grade levels share the code.
            cbJahrgang->setCurrentIndex(std::max(0, cbJahrgang->findData(j.ID)));
            break;
        }
    // Needed because setCurrentIndex emits nothing when the grade level stays the same. If it did
    // change, the list is simply read a second time.
    KlassenFuellen();
}

void TFrm_Aufnahmejahr::KlassenFuellen()
{
    // Must be read before clear(). The earlier class is selected again if the new list still has
    // it, otherwise the blank entry is.
    const int vorher = AufnahmeKlasseID();
    cbKlasse->clear();
    cbKlasse->addItem(QString(), 0);
    const int art = AufnahmeArt();
    const int sja = art > 0 ? m_regeln.AbschnittFuer(art) : 0;
    for (const TAufnahmeKlasse &k : m_regeln.Klassen(sja, AufnahmeJahrgangID()))
        cbKlasse->addItem(k.Klasse, k.ID);
    if (vorher > 0)
        cbKlasse->setCurrentIndex(std::max(0, cbKlasse->findData(vorher)));
}

// The blank entry counts as -1, which Klassen treats as no filter.
int TFrm_Aufnahmejahr::AufnahmeJahrgangID() const
{
    const int id = cbJahrgang->currentData().toInt();
    return id > 0 ? id : -1;
}

void TFrm_Aufnahmejahr::setAufnahmeJahrgangID(int id)
{
    if (id > 0)
        cbJahrgang->setCurrentIndex(std::max(0, cbJahrgang->findData(id)));
}

QString TFrm_Aufnahmejahr::AufnahmeJahrgangASD() const
{
    const int id = AufnahmeJahrgangID();
    for (const TAufnahmeJahrgang &j : m_jahrgaenge)
        if (j.ID == id)
            return j.ASDJahrgang;
    return QString();
}

int TFrm_Aufnahmejahr::AufnahmeKlasseID() const
{
    // The class list has no entries until KlassenFuellen first runs, not even a blank one.
    const int id = cbKlasse->count() ? cbKlasse->currentData().toInt() : 0;
    return id > 0 ? id : -1;
}

void TFrm_Aufnahmejahr::setAufnahmeKlasseID(int id)
{
    if (id <= 0)
        return;
    // The list may be unfilled or outdated, so it is read once more before giving up. A class that
    // is still not found selects the blank entry.
    if (cbKlasse->findData(id) < 0)
        KlassenFuellen();
    cbKlasse->setCurrentIndex(std::max(0, cbKlasse->findData(id)));
}

QString TFrm_Aufnahmejahr::AufnahmeGliederung() const
{
    return cbGliederung->currentData().toString();
}

void TFrm_Aufnahmejahr::setAufnahmeGliederung(const QString &sgl)
{
    // An empty value keeps the current selection, while an unknown one falls back to the blank
    // entry.
    if (!sgl.isEmpty())
        cbGliederung->setCurrentIndex(std::max(0, cbGliederung->findData(sgl)));
}

bool TFrm_Aufnahmejahr::AuswahlBeibehalten() const
{
    return chbxNichtMehr->isChecked();
}
