#include "reports/rechenfelder.h"

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/db/dataset.h"
#include "core/db/datasource.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "reports/dmpipelines.h"
#include "reports/dmreports.h"
#include "reports/felder_zusatz.h"
#include "ui/datumwahl.h"

namespace reports {

namespace {

bool ganzzahl(const QVariant &v, qint64 &out)
{
    // the usual keys without a trip through the meta-type conversion
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<qlonglong>() && !v.isNull()) {
        out = *static_cast<const qlonglong *>(v.constData());
        return true;
    }
    if (t == QMetaType::fromType<int>() && !v.isNull()) {
        out = *static_cast<const int *>(v.constData());
        return true;
    }
    if (db::isNullValue(v))
        return false;
    bool ok = false;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        out = v.toLongLong();
        return true;
    case QMetaType::Double:
        out = qint64(v.toDouble());
        return true;
    default:
        out = v.toString().trimmed().toLongLong(&ok);
        return ok;
    }
}

} // namespace

void RechenfelderDeklarieren(db::Dataset *dataset, const RechenfeldDekl *table, size_t count)
{
    if (!dataset)
        return;
    for (size_t i = 0; i < count; ++i) {
        const QString name = QString::fromLatin1(table[i].name);
        if (!dataset->findField(name))
            dataset->addField(name, table[i].type, table[i].size, db::FieldKind::Calculated);
    }
}

QString FeldText(const db::Field *field, const QVariant &v)
{
    if (db::isNullValue(v))
        return {};
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime:
        return field ? field->displayText(v) : v.toString();
    default:
        return v.toString();
    }
}

// ---- field access

namespace {

size_t slot(const void *a, const void *b = nullptr, const void *c = nullptr)
{
    const auto mix = [](const void *p) { return quintptr(p) ^ (quintptr(p) >> 9); };
    return size_t(mix(a) * 31 + mix(b) * 17 + mix(c)) & 511;
}

} // namespace

db::Field *FeldZugriff::operator()(db::Dataset &d, const char *name)
{
    // The stamp, not the address: a data set made where an old one was freed has other fields.
    if (&d != m_dataset || d.fieldsStamp() != m_stamp) {
        m_fields.clear();
        m_schnell.fill({});
        m_dataset = &d;
        m_stamp = d.fieldsStamp();
    }
    Schnell &s = m_schnell[slot(name)];
    if (s.name == name)
        return s.field;
    const auto it = m_fields.constFind(name);
    db::Field *f = nullptr;
    if (it != m_fields.constEnd()) {
        f = *it;
    } else {
        f = d.findField(QString::fromLatin1(name));
        m_fields.insert(name, f);
    }
    s = {name, f};
    return f;
}

QString FeldZugriff::text(db::Dataset &d, const char *name)
{
    const db::Field *f = (*this)(d, name);
    return f ? f->asString() : QString();
}

int FeldZugriff::zahl(db::Dataset &d, const char *name)
{
    const db::Field *f = (*this)(d, name);
    return f ? f->asInteger() : 0;
}

bool FeldZugriff::leer(db::Dataset &d, const char *name)
{
    const db::Field *f = (*this)(d, name);
    return !f || f->isNull() || f->asString().isEmpty();
}

void FeldZugriff::setze(db::Dataset &d, const char *name, QVariant value)
{
    // in a calculation the value goes straight into its slot; otherwise as any edit
    if (db::Field *f = (*this)(d, name); f && !d.setCalcValue(f->index(), std::move(value)))
        f->setValue(value);
}

void FeldZugriff::setzeName(db::Dataset &d, const QString &name, const QVariant &value)
{
    if (db::Field *f = d.findField(name); f && !d.setCalcValue(f->index(), value))
        f->setValue(value);
}

QString FeldZugriff::textName(db::Dataset &d, const QString &name)
{
    const db::Field *f = d.findField(name);
    return f ? f->asString() : QString();
}

// ---- lookups

// The texts of one result column, made once per row.
struct Nachschlagen::Spalte
{
    const db::Field *field = nullptr;
    std::vector<QString> texte;
    std::vector<char> da;
};

struct Nachschlagen::Index
{
    std::unique_ptr<db::DataSource> watch;
    bool valid = false;
    bool texteVeraltet = false; // a value changed in place: the keys stand, the texts not
    int count = -1;
    QList<int> keys;
    bool numeric = false;
    QHash<qint64, int> ints;
    QHash<QString, int> texts;
    std::unordered_map<const char *, Spalte> spalten; // literal result names
    quint64 generation = 0;                           // counts the rebuilds
};

Nachschlagen::Nachschlagen() = default;
Nachschlagen::~Nachschlagen() = default;

void Nachschlagen::vergessen()
{
    m_schnell.fill({});
    m_spalten.fill({});
    m_literal.clear();
    m_indexes.clear();
}

Nachschlagen::Treffer Nachschlagen::trefferL(db::Dataset *d, const char *keyField, const QVariant &key)
{
    if (!d || db::isNullValue(key))
        return {};
    Schnell &s = m_schnell[slot(d, keyField)];
    Index *ix = nullptr;
    if (s.dataset == d && s.key == keyField && s.index->valid && s.index->generation == s.generation &&
        s.index->count == d->recordCount() && d->isActive()) {
        ix = s.index;
    } else {
        ix = m_literal.value({d, keyField}, nullptr);
        if (!ix || !ix->valid || ix->count != d->recordCount() || !d->isActive()) {
            ix = index(d, QString::fromLatin1(keyField));
            if (!ix)
                return {};
            m_literal.insert({d, keyField}, ix);
        }
        s = {d, keyField, ix, ix->generation, false, 0, -1};
    }
    if (ix->numeric) {
        qint64 k = 0;
        if (!ganzzahl(key, k))
            return {ix, -1};
        // neighbouring rows often share a key (town, religion, term): the last answer stands
        if (!s.hatLetzten || s.letzterKey != k) {
            s.hatLetzten = true;
            s.letzterKey = k;
            s.letzteZeile = ix->ints.value(k, -1);
        }
        return {ix, s.letzteZeile};
    }
    const QString k = key.metaType().id() == QMetaType::QString ? key.toString() : FeldText(nullptr, key);
    if (k.isEmpty())
        return {ix, -1};
    return {ix, ix->texts.value(k, -1)};
}

Nachschlagen::Spalte *Nachschlagen::spalte(Index *ix, const char *resultField)
{
    SpaltenSchnell &s = m_spalten[slot(ix, resultField)];
    if (s.index == ix && s.result == resultField && s.generation == ix->generation)
        return s.spalte;
    auto it = ix->spalten.find(resultField);
    if (it == ix->spalten.end()) {
        Spalte neu;
        neu.field = ix->watch->dataset() ? ix->watch->dataset()->findField(QString::fromLatin1(resultField))
                                         : nullptr;
        it = ix->spalten.emplace(resultField, std::move(neu)).first;
    }
    s = {ix, resultField, ix->generation, &it->second};
    return &it->second;
}

const QString &Nachschlagen::textL(const Treffer &t, const char *resultField)
{
    static const QString leer;
    if (!t.index || t.row < 0)
        return leer;
    Index *ix = t.index;
    if (ix->texteVeraltet) {
        for (auto &[name, sp] : ix->spalten)
            std::fill(sp.da.begin(), sp.da.end(), 0);
        ix->texteVeraltet = false;
    }
    Spalte *sp = spalte(ix, resultField);
    if (!sp->field)
        return leer;
    const size_t r = size_t(t.row);
    if (sp->da.size() != size_t(ix->count)) {
        sp->texte.assign(size_t(ix->count), QString());
        sp->da.assign(size_t(ix->count), 0);
    }
    if (r >= sp->da.size())
        return leer;
    if (!sp->da[r]) {
        const db::Dataset *d = ix->watch->dataset();
        if (!d)
            return leer;
        sp->texte[r] = FeldText(sp->field, d->rowValue(t.row, sp->field->index()));
        sp->da[r] = 1;
    }
    return sp->texte[r];
}

QString Nachschlagen::textL(db::Dataset *d, const char *keyField, const QVariant &key,
                            const char *resultField)
{
    return textL(trefferL(d, keyField, key), resultField);
}

Nachschlagen::Index *Nachschlagen::index(db::Dataset *d, const QString &keyFields)
{
    if (!d)
        return nullptr;
    if (!d->isActive() && !d->open())
        return nullptr;
    auto &slot = m_indexes[{d, keyFields.toLower()}];
    if (!slot) {
        slot = std::make_unique<Index>();
        slot->watch = std::make_unique<db::DataSource>(d);
        Index *ix = slot.get();
        // New rows, another order, close or open: build again on the next probe.
        QObject::connect(slot->watch.get(), &db::DataSource::datasetEvent,
                         [ix](db::DataEvent e, db::Field *, int) {
                             if (e == db::DataEvent::FieldChange)
                                 ix->texteVeraltet = true;
                             else if (e != db::DataEvent::Scroll)
                                 ix->valid = false;
                         });
    }
    Index *ix = slot.get();
    if (ix->valid && ix->count == d->recordCount())
        return ix;
    ix->keys.clear();
    for (const QString &k : keyFields.split(QLatin1Char(';'))) {
        const db::Field *f = d->findField(k);
        if (!f)
            return nullptr;
        ix->keys.append(f->index());
    }
    ix->numeric = ix->keys.size() == 1 && db::isNumericType(d->field(ix->keys.first())->dataType());
    ix->ints.clear();
    ix->texts.clear();
    ix->spalten.clear(); // the field list may be new
    ix->texteVeraltet = false;
    ++ix->generation;
    const int n = d->recordCount();
    for (int r = 0; r < n; ++r) {
        if (ix->numeric) {
            qint64 v = 0;
            if (ganzzahl(d->rowValue(r, ix->keys.first()), v) && !ix->ints.contains(v))
                ix->ints.insert(v, r);
        } else {
            QString key;
            for (int i = 0; i < ix->keys.size(); ++i) {
                if (i)
                    key += QChar(0x1f);
                key += FeldText(d->field(ix->keys[i]), d->rowValue(r, ix->keys[i]));
            }
            if (!ix->texts.contains(key))
                ix->texts.insert(key, r);
        }
    }
    ix->count = n;
    ix->valid = true;
    return ix;
}

int Nachschlagen::zeile(db::Dataset *d, const QString &keyField, const QVariant &key)
{
    if (db::isNullValue(key))
        return -1;
    Index *ix = index(d, keyField);
    if (!ix)
        return -1;
    if (ix->numeric) {
        qint64 k = 0;
        if (!ganzzahl(key, k))
            return -1;
        return ix->ints.value(k, -1);
    }
    const QString k = key.metaType().id() == QMetaType::QString ? key.toString() : FeldText(nullptr, key);
    if (k.isEmpty())
        return -1;
    return ix->texts.value(k, -1);
}

QVariant Nachschlagen::wert(db::Dataset *d, const QString &keyField, const QVariant &key,
                            const QString &resultField)
{
    const int r = zeile(d, keyField, key);
    if (r < 0)
        return {};
    const db::Field *f = d->findField(resultField);
    return f ? d->rowValue(r, f->index()) : QVariant();
}

QString Nachschlagen::text(db::Dataset *d, const QString &keyField, const QVariant &key,
                           const QString &resultField)
{
    const int r = zeile(d, keyField, key);
    if (r < 0)
        return {};
    const db::Field *f = d->findField(resultField);
    return f ? FeldText(f, d->rowValue(r, f->index())) : QString();
}

QString Nachschlagen::text2(db::Dataset *d, const QString &keyField1, const QString &key1,
                            const QString &keyField2, const QString &key2, const QString &resultField)
{
    if (key1.isEmpty() || key2.isEmpty())
        return {};
    Index *ix = index(d, keyField1 + QLatin1Char(';') + keyField2);
    if (!ix)
        return {};
    const int r = ix->texts.value(key1 + QChar(0x1f) + key2, -1);
    if (r < 0)
        return {};
    const db::Field *f = d->findField(resultField);
    return f ? FeldText(f, d->rowValue(r, f->index())) : QString();
}

} // namespace reports

// ---- the module's fields and handlers

void TdmReports::RechenfelderAnlegen()
{
    m_nachschlagen = std::make_unique<reports::Nachschlagen>();
    reports::SchuelerfelderDeklarieren(qrySchueler());
    reports::AbschnittfelderDeklarieren(*this);
    reports::KlassenfelderDeklarieren(*this);
    reports::SchulfelderDeklarieren(*this);
    reports::LeistungsfelderDeklarieren(*this);
    using Handler = void (TdmReports::*)(db::Dataset &);
    const std::pair<const char *, Handler> handlers[] = {
        {"qrySchueler", &TdmReports::qrySchuelerCalcFields},
        {"qrySchuelerLernabschnitte", &TdmReports::qrySchuelerLernabschnitteCalcFields},
        {"qrySchuelerLaufbahn", &TdmReports::qrySchuelerLaufbahnCalcFields},
        {"qrySchlfb", &TdmReports::qrySchlfbCalcFields},
        {"qrySJA", &TdmReports::qrySJACalcFields},
        {"qryVersetzung", &TdmReports::qryVersetzungCalcFields},
        {"qrySchKlasse", &TdmReports::qrySchKlasseCalcFields},
        {"qryKlassenLehrer", &TdmReports::qryKlassenLehrerCalcFields},
        {"qryAbteilungen", &TdmReports::qryAbteilungenCalcFields},
        {"qryAbtKlassen", &TdmReports::qryAbtKlassenCalcFields},
        {"qryEigeneSchule", &TdmReports::qryEigeneSchuleCalcFields},
        {"qryKSchulen", &TdmReports::qryKSchulenCalcFields},
        {"qryFaecher", &TdmReports::qryFaecherCalcFields},
        {"qryZuweisungen", &TdmReports::qryZuweisungenCalcFields},
        {"qrySprachenfolge", &TdmReports::qrySprachenfolgeCalcFields},
        {"qrySchuelerZP10", &TdmReports::detailCalcFields},
        {"qrySchuelerMerkmale", &TdmReports::detailCalcFields},
        {"qrySchuelerTelefonListe", &TdmReports::detailCalcFields},
        {"qryVermerke", &TdmReports::detailCalcFields},
        {"qrySchuelerLernplattform", &TdmReports::qrySchuelerLernplattformCalcFields},
        {"qrySchuelerLeistungen", &TdmReports::qrySchuelerLeistungenCalcFields},
        {"qrySchuelerUebersicht", &TdmReports::qrySchuelerLeistungenCalcFields},
        {"qrySchuelerEinzelleistungen", &TdmReports::qrySchuelerEinzelleistungenCalcFields},
        {"qrySchuelerFehlzeiten", &TdmReports::qrySchuelerFehlzeitenCalcFields},
        {"qryFehlzeitenUebersicht", &TdmReports::qrySchuelerFehlzeitenCalcFields},
        {"qrySchuelerFHRFaecher", &TdmReports::qrySchuelerFHRFaecherCalcFields},
        {"qrySchuelerAbiFaecher", &TdmReports::qrySchuelerAbiFaecherCalcFields},
        {"qryAbiFaecherSchriftl", &TdmReports::qrySchuelerAbiFaecherCalcFields},
        {"qrySchuelerAbitur", &TdmReports::qrySchuelerAbiturCalcFields},
        {"qrySchuelerBKFaecher", &TdmReports::qrySchuelerBKFaecherCalcFields},
    };
    for (const auto &[name, handler] : handlers) {
        db::Query *q = QueryByName(QString::fromLatin1(name));
        if (!q)
            continue;
        q->onCalcFields = [this, handler](db::Dataset &d) { (this->*handler)(d); };
    }
    LehrerKursfelderAnlegen();
    reports::AdressfelderAnlegen(*this);
    reports::ErzieherfelderAnlegen(*this);
    reports::GrundschulfelderAnlegen(*this);
    // the absences overview asks for its date in the program; without windows it gets no rows
    FehlzeitenDatumWaehlen = [](QDate &datum, QString &vergleich) {
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return false;
        TfrmDatumWahl dlg;
        if (dlg.exec() != QDialog::Accepted)
            return false;
        datum = dlg.Datum();
        vergleich = dlg.DatumsArt() == 1 ? QStringLiteral(">=") : QStringLiteral("=");
        return true;
    };
    QueryByName(QStringLiteral("qryFehlzeitenUebersicht"))->beforeOpen = [this](db::Dataset &d) {
        qryFehlzeitenUebersichtBeforeOpen(d);
    };
}

void reports::ZeugnisdatenAHandlerAnmelden(TdmPipelines &pipelines, TdmReports &dm)
{
    QPointer<TdmReports> modul(&dm);
    TdmPipelines *pl = &pipelines;
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.VersetzungWechsel"), [modul](report::Pipeline &) {
        if (modul)
            modul->VersetzungWechsel();
    });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.JahrgangWechsel"), [modul](report::Pipeline &) {
        if (modul)
            modul->JahrgangWechsel();
    });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.AbteilungWechsel"), [modul](report::Pipeline &) {
        if (modul)
            modul->AbteilungWechsel();
    });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.LeistungsDatenWechsel"),
                             [modul, pl](report::Pipeline &p) {
                                 db::Dataset *d = pl->DatasetOf(&p);
                                 if (!modul || !d || !d->isActive() || d->isEmpty())
                                     return;
                                 if (const db::Field *id = d->findField(QStringLiteral("ID")))
                                     modul->LeistungsDatenWechsel(id->asInteger());
                             });
    pipelines.SetMoveHandler(QStringLiteral("TdmReports.ZeugnisFachWechsel"),
                             [modul, pl](report::Pipeline &p) {
                                 if (modul)
                                     modul->ZeugnisFachWechsel(pl->DatasetOf(&p));
                             });
}
