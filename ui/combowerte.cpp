#include "ui/combowerte.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHash>
#include <QPointer>

namespace ui {
namespace {

// The kinds of stored values the index answers: whole numbers of any width (they compare by
// value) and texts (they compare exactly). A number and a text may compare equal ("17" and 17),
// and other kinds convert in ways of their own: lists or values of such kinds go to findData.
enum class ComboWertArt { Keine, Zahl, Text, Andere };

ComboWertArt comboWertArt(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return ComboWertArt::Zahl;
    case QMetaType::QString:
        return ComboWertArt::Text;
    default:
        return v.isValid() ? ComboWertArt::Andere : ComboWertArt::Keine;
    }
}

class ComboWertIndex;

// The index of each list that was asked (GUI thread only); an index goes with its list.
QHash<const QComboBox *, ComboWertIndex *> &comboWertIndizes()
{
    static QHash<const QComboBox *, ComboWertIndex *> alle;
    return alle;
}

class ComboWertIndex : public QObject
{
public:
    explicit ComboWertIndex(QComboBox *combo) : QObject(combo), m_combo(combo)
    {
        comboWertIndizes().insert(combo, this);
    }
    ~ComboWertIndex() override { comboWertIndizes().remove(m_combo); }

    int finde(const QVariant &value)
    {
        if (m_combo->model() != m_model)
            beobachten(m_combo->model());
        if (!m_gueltig)
            aufbauen();
        const ComboWertArt art = comboWertArt(value);
        if (art == ComboWertArt::Keine || art == ComboWertArt::Andere ||
            (m_art != art && m_art != ComboWertArt::Keine))
            return m_combo->findData(value);
        if (art == ComboWertArt::Zahl)
            return m_zahlen.value(value.toLongLong(), -1);
        return m_texte.value(value.toString(), -1);
    }

private:
    void beobachten(QAbstractItemModel *model)
    {
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        m_gueltig = false;
        if (!model)
            return;
        const auto weg = [this] { m_gueltig = false; };
        connect(model, &QAbstractItemModel::rowsInserted, this, weg);
        connect(model, &QAbstractItemModel::rowsRemoved, this, weg);
        connect(model, &QAbstractItemModel::rowsMoved, this, weg);
        connect(model, &QAbstractItemModel::modelReset, this, weg);
        connect(model, &QAbstractItemModel::layoutChanged, this, weg);
        connect(model, &QAbstractItemModel::dataChanged, this, weg);
    }

    void aufbauen()
    {
        m_zahlen.clear();
        m_texte.clear();
        m_art = ComboWertArt::Keine;
        for (int i = 0; i < m_combo->count() && m_art != ComboWertArt::Andere; ++i) {
            const QVariant d = m_combo->itemData(i);
            const ComboWertArt art = comboWertArt(d);
            if (art == ComboWertArt::Keine)
                continue; // the empty entry equals no value
            if (m_art != ComboWertArt::Keine && art != m_art) {
                m_art = ComboWertArt::Andere;
                break;
            }
            m_art = art;
            // findData gives the first
            if (art == ComboWertArt::Zahl && !m_zahlen.contains(d.toLongLong()))
                m_zahlen.insert(d.toLongLong(), i);
            else if (art == ComboWertArt::Text && !m_texte.contains(d.toString()))
                m_texte.insert(d.toString(), i);
        }
        m_gueltig = true;
    }

    QComboBox *m_combo;
    QPointer<QAbstractItemModel> m_model;
    QHash<qlonglong, int> m_zahlen;
    QHash<QString, int> m_texte;
    ComboWertArt m_art = ComboWertArt::Keine;
    bool m_gueltig = false;
};

} // namespace

int findeWert(QComboBox *combo, const QVariant &value)
{
    if (!combo)
        return -1;
    ComboWertIndex *index = comboWertIndizes().value(combo);
    if (!index)
        index = new ComboWertIndex(combo);
    return index->finde(value);
}

} // namespace ui
