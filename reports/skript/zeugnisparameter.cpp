/*
 * Lets a report script ask for the restart of lessons and two parents' consultation days, and
 * hands them back as finished German sentences. zeugnisParameter drives it: it works out a section
 * name from school year and term, loads the values, shows them in a modal dialog and reads the
 * fields back. Loading uses the in-memory section if it exists and the registry otherwise; saving,
 * done only after OK, writes the registry and, when there is a section name, that section too. The
 * key table and the day index 0 or 1 are shared by loading, saving and the dialog rows, so they
 * have to change together.
 */
#include "reports/skript/zeugnisparameter.h"

#include "formula/functions/datetimeutil.h"
#include "formula/functions/textformat.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>
#include <optional>

#include "core/util/inifile.h"
#include "core/util/registry.h"
#include "reports/dmreports.h"
#include "reports/skript/skriptfunktionen.h"
#include "signin/settings.h"
#include "ui/modalhook.h"

namespace reports::skript::zeugnisparameter_detail {

// Both stores are written in these two formats. They must stay among the formats that
// Quelle::datum and Quelle::zeit try, or saved values would come back as unreadable. LangeZeit
// also parses the fallback times in Quelle::zeit.
const QString KurzesDatum = QStringLiteral("dd.MM.yyyy");
const QString LangeZeit = QStringLiteral("hh:mm:ss");

// Registry and reading use the first spelling, the settings store is written with the second;
// names compare without regard to case, so both reach the same entry.
struct TagSchluessel
{
    // Schluessel fills these members by position and they all have the same type, so a swapped
    // pair would compile and mix up the settings. In the keys the day comes first and the half-day
    // second: von1 of the second day is "Von2-1", von2 of the first day is "Von1-2".
    const char *tag, *datum, *datumSchreiben, *vormittag, *vormittagSchreiben, *von1, *bis1, *nachmittag,
        *nachmittagSchreiben, *von2, *bis2;
};
const TagSchluessel Schluessel[2] = {
    {"Tag-1", "Sprechtag1", "SprechTag1", "Vormittag-1", "VormitTag-1", "Von1-1", "Bis1-1", "Nachmittag-1",
     "NachmitTag-1", "Von1-2", "Bis1-2"},
    {"Tag-2", "Sprechtag2", "SprechTag2", "Vormittag-2", "VormitTag-2", "Von2-1", "Bis2-1", "Nachmittag-2",
     "NachmitTag-2", "Von2-2", "Bis2-2"},
};

// One source of values: the in-memory section or the registry key.
class Quelle
{
public:
    // A null memini selects the registry, so m_reg is set exactly when m_memini is null, and lesen
    // relies on that. The ini file is only borrowed and must outlive this object.
    Quelle(util::IniFile *memini, const QString &abschnitt) : m_memini(memini), m_abschnitt(abschnitt)
    {
        if (!m_memini) {
            m_reg = util::RegCreateSettings(util::RegRoot::CurrentUser);
            m_reg->beginGroup(util::RegGroupPath(*m_reg, ZeugnisParameterRegistryKey));
        }
    }
    // Keeps a missing entry (nullopt) apart from one that is present but empty, because datum and
    // zeit have different fallbacks for the two cases.
    std::optional<QString> lesen(const char *name) const
    {
        const QString n = QString::fromLatin1(name);
        if (m_memini) {
            if (!m_memini->valueExists(m_abschnitt, n))
                return std::nullopt;
            return m_memini->readString(m_abschnitt, n);
        }
        const QString k = util::RegValueName(*m_reg, n);
        if (!m_reg->contains(k))
            return std::nullopt;
        return m_reg->value(k).toString();
    }
    // Only "0" and "false", in any case and with blanks around them, switch something off. A
    // missing entry, an empty text or any other word counts as on.
    bool wahr(const char *name) const
    {
        const auto s = lesen(name);
        if (!s)
            return true;
        const QString t = s->trimmed().toLower();
        if (t == QLatin1String("0") || t == QLatin1String("false"))
            return false;
        return true;
    }
    // fehlt is returned when the entry does not exist, unlesbar when it exists but fits none of
    // the formats. "1.9.2008" fails the first format, which wants two digits, and is read by the
    // second.
    QDate datum(const char *name, const QDate &fehlt, const QDate &unlesbar) const
    {
        const auto s = lesen(name);
        if (!s)
            return fehlt;
        for (const char *f : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd"}) {
            const QDate d = QDate::fromString(s->trimmed(), QString::fromLatin1(f));
            if (d.isValid())
                return d;
        }
        return unlesbar;
    }
    // The text for a missing entry goes through the same formats as a stored one, so fehlt has to
    // match one of them, otherwise unlesbar is used. unlesbar itself must be written as hh:mm:ss.
    QTime zeit(const char *name, const char *fehlt, const char *unlesbar) const
    {
        const auto s = lesen(name);
        const QString text = s ? s->trimmed() : QString::fromLatin1(fehlt);
        for (const char *f : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm"}) {
            const QTime t = QTime::fromString(text, QString::fromLatin1(f));
            if (t.isValid())
                return t;
        }
        return QTime::fromString(QString::fromLatin1(unlesbar), LangeZeit);
    }

private:
    util::IniFile *m_memini;
    QString m_abschnitt;
    std::unique_ptr<QSettings> m_reg;
};

QString zeit(const QTime &t)
{
    return t.toString(QStringLiteral("hh:mm"));
}

// Year and term are joined without a separator: 2008 and 1 give "20081". An empty name means there
// is no usable school year; loading then uses the registry and saving writes only there.
QString abschnittsName(Lauf &lauf)
{
    if (!lauf.daten || lauf.daten->SJA_ID_Aktuell() <= 0)
        return {};
    const int jahr = lauf.daten->AktuellesSchuljahr();
    const int abschnitt = lauf.daten->AktuellerAbschnitt();
    if (jahr <= 0)
        return {};
    return QStringLiteral("%1%2").arg(jahr).arg(abschnitt);
}

QTimeEdit *zeitFeld(QWidget *parent)
{
    auto *t = new QTimeEdit(parent);
    t->setDisplayFormat(QStringLiteral("HH:mm"));
    return t;
}

QDateEdit *datumFeld(QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    // Shows weekday and month in German whatever the system's language is.
    d->setLocale(QLocale(QLocale::German, QLocale::Germany));
    d->setDisplayFormat(QStringLiteral("dddd, d. MMMM yyyy"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace reports::skript::zeugnisparameter_detail

namespace reports::skript {

namespace zpd = zeugnisparameter_detail;

// The source is chosen once for all values. If the section exists, a key missing in it gets the
// default and is not looked up in the registry. heute is passed in, so every date default of one
// call refers to the same day.
TZeugnisParameter ZeugnisParameterLaden(util::IniFile *memini, const QString &abschnitt, const QDate &heute)
{
    const bool imSpeicher = memini && !abschnitt.isEmpty() && memini->sectionExists(abschnitt);
    const zpd::Quelle q(imSpeicher ? memini : nullptr, abschnitt);
    TZeugnisParameter p;
    p.wiederBeginn = q.datum("WiederBeginn", heute, heute);
    // Missing and unreadable differ here: no entry gives 08:00, an entry that cannot be parsed
    // gives 07:45.
    p.uhrzeit = q.zeit("Uhrzeit", "08:00:00", "07:45:00");
    for (int i = 0; i < 2; ++i) {
        const zpd::TagSchluessel &k = zpd::Schluessel[i];
        TSprechTag &t = p.tag[i];
        t.an = q.wahr(k.tag);
        // Without an entry the second day is proposed a week after today, while an unreadable
        // entry gives today for both days.
        t.datum = q.datum(k.datum, i == 0 ? heute : heute.addDays(7), heute);
        t.vormittag = q.wahr(k.vormittag);
        t.von1 = q.zeit(k.von1, "08:00:00", "08:00:00");
        t.bis1 = q.zeit(k.bis1, "08:00:00", "12:00:00");
        t.nachmittag = q.wahr(k.nachmittag);
        t.von2 = q.zeit(k.von2, "08:00:00", "14:00:00");
        t.bis2 = q.zeit(k.bis2, "08:00:00", "08:00:00");
    }
    return p;
}

// The registry copy belongs to no section and holds the values saved last. A new term whose
// section does not exist yet therefore starts from them in ZeugnisParameterLaden. This function
// changes the ini file only through memini; the caller has to call TessilSettings->Save()
// afterwards.
void ZeugnisParameterSpeichern(const TZeugnisParameter &p, util::IniFile *memini, const QString &abschnitt)
{
    // Quelle::wahr reads these back; off must stay "0" or "false", because every other text counts
    // as on.
    const auto b = [](bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); };
    {
        auto reg = util::RegCreateSettings(util::RegRoot::CurrentUser);
        reg->beginGroup(util::RegGroupPath(*reg, ZeugnisParameterRegistryKey));
        const auto schreiben = [&reg](const char *name, const QString &wert) {
            reg->setValue(util::RegValueName(*reg, QString::fromLatin1(name)), wert);
        };
        schreiben("WiederBeginn", p.wiederBeginn.toString(zpd::KurzesDatum));
        schreiben("Uhrzeit", p.uhrzeit.toString(zpd::LangeZeit));
        for (int i = 0; i < 2; ++i) {
            const zpd::TagSchluessel &k = zpd::Schluessel[i];
            const TSprechTag &t = p.tag[i];
            schreiben(k.tag, b(t.an));
            schreiben(k.datum, t.datum.toString(zpd::KurzesDatum));
            schreiben(k.vormittag, b(t.vormittag));
            schreiben(k.von1, t.von1.toString(zpd::LangeZeit));
            schreiben(k.bis1, t.bis1.toString(zpd::LangeZeit));
            schreiben(k.nachmittag, b(t.nachmittag));
            schreiben(k.von2, t.von2.toString(zpd::LangeZeit));
            schreiben(k.bis2, t.bis2.toString(zpd::LangeZeit));
        }
        reg->sync();
    }
    // Comes after the registry part on purpose: without an ini file or section name the values are
    // still kept there.
    if (!memini || abschnitt.isEmpty())
        return;
    const auto schreiben = [&](const char *name, const QString &wert) {
        memini->writeString(abschnitt, QString::fromLatin1(name), wert);
    };
    schreiben("WiederBeginn", p.wiederBeginn.toString(zpd::KurzesDatum));
    schreiben("Uhrzeit", p.uhrzeit.toString(zpd::LangeZeit));
    for (int i = 0; i < 2; ++i) {
        const zpd::TagSchluessel &k = zpd::Schluessel[i];
        const TSprechTag &t = p.tag[i];
        // writeBool has to store off in a form that Quelle::wahr takes as off. Only the date and
        // the two half-day switches have a second spelling; the other keys are the same in both
        // stores.
        memini->writeBool(abschnitt, QString::fromLatin1(k.tag), t.an);
        schreiben(k.datumSchreiben, t.datum.toString(zpd::KurzesDatum));
        memini->writeBool(abschnitt, QString::fromLatin1(k.vormittagSchreiben), t.vormittag);
        schreiben(k.von1, t.von1.toString(zpd::LangeZeit));
        schreiben(k.bis1, t.bis1.toString(zpd::LangeZeit));
        memini->writeBool(abschnitt, QString::fromLatin1(k.nachmittagSchreiben), t.nachmittag);
        schreiben(k.von2, t.von2.toString(zpd::LangeZeit));
        schreiben(k.bis2, t.bis2.toString(zpd::LangeZeit));
    }
}

// In this pattern the small "mmmm" is the month, as formula::fmt reads it. Qt's own date formats
// use capital M for months, so the string cannot be moved to QDate::toString as it is.
QString ZeugnisDatumText(const QDate &datum)
{
    if (!datum.isValid())
        return {};
    // The program's own German month names, not the locale's.
    return formula::fmt::formatDateTime(QStringLiteral("dd. mmmm yyyy"), formula::dt::fromDate(datum));
}

QString WiederbeginnText(const TZeugnisParameter &p)
{
    return QStringLiteral("Wiederbeginn des Unterrichts am ") + ZeugnisDatumText(p.wiederBeginn) +
           QStringLiteral(" um ") + QStringLiteral(" ") + zpd::zeit(p.uhrzeit) + QStringLiteral(" Uhr.");
}

// A day that is switched off gives an empty text, a day without either half gives the date alone.
// Morning 08:00 to 12:00 and afternoon 14:00 to 17:00 add " von 08:00 Uhr bis 12:00 Uhr und von
// 14:00 Uhr bis 17:00 Uhr".
QString SprechTagText(const TSprechTag &t)
{
    if (!t.an)
        return {};
    QString s = ZeugnisDatumText(t.datum);
    // Both halves together must be tested first, since each later branch prints only one of them.
    if (t.vormittag && t.nachmittag)
        s += QStringLiteral(" von ") + zpd::zeit(t.von1) + QStringLiteral(" Uhr") + QStringLiteral(" bis ") +
             zpd::zeit(t.bis1) + QStringLiteral(" Uhr") + QStringLiteral(" und von ") + zpd::zeit(t.von2) +
             QStringLiteral(" Uhr") + QStringLiteral(" bis ") + zpd::zeit(t.bis2) + QStringLiteral(" Uhr");
    else if (t.nachmittag)
        s += QStringLiteral(" von ") + zpd::zeit(t.von2) + QStringLiteral(" Uhr bis ") + zpd::zeit(t.bis2) +
             QStringLiteral(" Uhr");
    else if (t.vormittag)
        s += QStringLiteral(" von ") + zpd::zeit(t.von1) + QStringLiteral(" Uhr bis ") + zpd::zeit(t.bis1) +
             QStringLiteral(" Uhr");
    return s;
}

// Builds the fields, connects the signals and only then fills in the values, so filling already
// triggers the handlers. Both rows must be complete before the first setChecked, because freigeben
// goes through all of them. Layouts and fields belong to the dialog through their parents and are
// deleted with it.
TfrmRepZeugParams::TfrmRepZeugParams(const TZeugnisParameter &werte, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRepZeugParams"));
    setWindowTitle(QStringLiteral("Zeugnisparameter"));
    auto *haupt = new QVBoxLayout(this);

    auto *beginn = new QGroupBox(QStringLiteral("WiederBeginn des Unterrichts:"), this);
    auto *bl = new QHBoxLayout(beginn);
    dtpBeginn = zpd::datumFeld(beginn);
    dtpUhrzeit = zpd::zeitFeld(beginn);
    bl->addWidget(dtpBeginn, 1);
    bl->addWidget(dtpUhrzeit);
    haupt->addWidget(beginn);

    auto *tage = new QGroupBox(QStringLiteral("ElternsprechTag(e):"), this);
    auto *g = new QGridLayout(tage);
    g->addWidget(new QLabel(QStringLiteral("VormitTags von - bis"), tage), 0, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("NachmitTags von - bis "), tage), 0, 6, 1, 2);
    for (int i = 0; i < 2; ++i) {
        Zeile &z = zeile[i];
        z.cbTag = new QCheckBox(QString::number(i + 1), tage);
        z.dtpDatum = zpd::datumFeld(tage);
        z.cbVormittag = new QCheckBox(tage);
        z.von1 = zpd::zeitFeld(tage);
        z.bis1 = zpd::zeitFeld(tage);
        z.cbNachmittag = new QCheckBox(tage);
        z.von2 = zpd::zeitFeld(tage);
        z.bis2 = zpd::zeitFeld(tage);
        // Row 0 holds the two headings, each spanning the from and to columns of its half-day.
        const int r = i + 1;
        g->addWidget(z.cbTag, r, 0);
        g->addWidget(z.dtpDatum, r, 1);
        g->addWidget(z.cbVormittag, r, 2);
        g->addWidget(z.von1, r, 3);
        g->addWidget(z.bis1, r, 4);
        g->addWidget(z.cbNachmittag, r, 5);
        g->addWidget(z.von2, r, 6);
        g->addWidget(z.bis2, r, 7);
        for (QCheckBox *c : {z.cbTag, z.cbVormittag, z.cbNachmittag})
            connect(c, &QCheckBox::toggled, this, &TfrmRepZeugParams::freigeben);
    }
    haupt->addWidget(tage);

    auto *knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    haupt->addWidget(knoepfe);

    // a new restart date moves both consultation days along (not while the stored values load)
    connect(dtpBeginn, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        // While the stored values load, setting the restart date must not touch the day fields;
        // this way the order in which the fields are filled does not matter.
        if (m_laden)
            return;
        // Applies to days that are switched off as well, and replaces a consultation date the user
        // has already picked by hand.
        zeile[0].dtpDatum->setDate(d);
        zeile[1].dtpDatum->setDate(d);
    });

    m_laden = true;
    dtpBeginn->setDate(werte.wiederBeginn);
    dtpUhrzeit->setTime(werte.uhrzeit);
    for (int i = 0; i < 2; ++i) {
        const TSprechTag &t = werte.tag[i];
        Zeile &z = zeile[i];
        z.dtpDatum->setDate(t.datum);
        z.von1->setTime(t.von1);
        z.bis1->setTime(t.bis1);
        z.von2->setTime(t.von2);
        z.bis2->setTime(t.bis2);
        z.cbTag->setChecked(t.an);
        z.cbVormittag->setChecked(t.vormittag);
        z.cbNachmittag->setChecked(t.nachmittag);
    }
    m_laden = false;
    // Needed in addition to the signals: toggled is sent only when a box changes. A box that
    // starts unticked and is loaded as off sends nothing, and its fields would stay enabled.
    freigeben();
}

// A day that is off locks everything in its row except its own box; a half-day that is off locks
// only its two times. Only the enabled state changes, so ticks and times are back as they were
// when the day is switched on again.
void TfrmRepZeugParams::freigeben()
{
    for (Zeile &z : zeile) {
        const bool tag = z.cbTag->isChecked();
        z.dtpDatum->setEnabled(tag);
        z.cbVormittag->setEnabled(tag);
        z.cbNachmittag->setEnabled(tag);
        z.von1->setEnabled(tag && z.cbVormittag->isChecked());
        z.bis1->setEnabled(tag && z.cbVormittag->isChecked());
        z.von2->setEnabled(tag && z.cbNachmittag->isChecked());
        z.bis2->setEnabled(tag && z.cbNachmittag->isChecked());
    }
}

// Reads locked fields too, so the times of a day or half-day that is off are saved and appear
// again next time.
TZeugnisParameter TfrmRepZeugParams::Werte() const
{
    TZeugnisParameter p;
    p.wiederBeginn = dtpBeginn->date();
    p.uhrzeit = dtpUhrzeit->time();
    for (int i = 0; i < 2; ++i) {
        const Zeile &z = zeile[i];
        TSprechTag &t = p.tag[i];
        t.an = z.cbTag->isChecked();
        t.datum = z.dtpDatum->date();
        t.vormittag = z.cbVormittag->isChecked();
        t.von1 = z.von1->time();
        t.bis1 = z.bis1->time();
        t.nachmittag = z.cbNachmittag->isChecked();
        t.von2 = z.von2->time();
        t.bis2 = z.bis2->time();
    }
    return p;
}

namespace zeugnisparameter_detail {

formula::Variant zeugnisParameter(Aufruf &a)
{
    util::IniFile *memini = TessilSettings ? &TessilSettings->memini() : nullptr;
    // Determined once, so that loading and saving use the same section. Without TessilSettings
    // memini is null and only the registry is used.
    const QString abschnitt = abschnittsName(a.lauf());
    TfrmRepZeugParams dlg(ZeugnisParameterLaden(memini, abschnitt, QDate::currentDate()), a.lauf().dialogParent);
    const bool ok = ui::execModal(&dlg) == QDialog::Accepted;
    // Read after Cancel as well: the script then gets texts made from the fields as they stood at
    // closing, but nothing is stored. The fields can still be read here because dlg lives until
    // the end of the function.
    const TZeugnisParameter p = dlg.Werte();
    if (ok) {
        ZeugnisParameterSpeichern(p, memini, abschnitt);
        if (TessilSettings)
            TessilSettings->Save();
    }
    // The indexes 0 to 2 are the positions of the three var parameters in the declaration
    // registered below. A day that is off sets its variable to an empty text instead of leaving
    // the old content.
    a.setzen(0, formula::Variant(WiederbeginnText(p)));
    a.setzen(1, formula::Variant(SprechTagText(p.tag[0])));
    a.setzen(2, formula::Variant(SprechTagText(p.tag[1])));
    return formula::Variant();
}

const bool registriert = FunktionenRegistrieren({
    {"TZeugnisParameterFunction", "Zeugnisparameter", Kategorie::EingabeUndAuswahl,
     "procedure ZeugnisParameter(var aBeginn, aSprechTag1, aSprechTag2: String);", &zeugnisParameter},
});

} // namespace zeugnisparameter_detail

} // namespace reports::skript
