/*
 * Serves lookups and edits on a template held in memory: linear searches return the first match,
 * names compare without regard to case, and a depth-first walk reaches components nested in
 * subreports.
 */
#include "platform/report/template.h"

namespace report {

const Band *ReportBody::band(BandKind kind, int group) const
{
    // A negative group matches bands of any group; band(BandKind::GroupHeader, 1) passes over the
    // header of group 0.
    for (const Band &b : bands) {
        if (b.kind == kind && (group < 0 || b.group == group))
            return &b;
    }
    return nullptr;
}

namespace {

QString valueIn(const QList<Parameter> &list, const QString &name)
{
    for (const Parameter &p : list) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return {};
}

// A match keeps its place and its stored spelling of the name, only the value changes. An unknown
// name goes to the end.
void setIn(QList<Parameter> &list, const QString &name, const QString &value)
{
    for (Parameter &p : list) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    list.append({name, value});
}

} // namespace

QString Component::property(const QString &name) const
{
    return valueIn(properties, name);
}

void Component::setProperty(const QString &name, const QString &value)
{
    setIn(properties, name, value);
}

QString Template::parameter(const QString &name) const
{
    return valueIn(parameters, name);
}

void Template::setParameter(const QString &name, const QString &value)
{
    setIn(parameters, name, value);
}

namespace {

// The pointers lead into the bands' own lists, so appending or removing components makes them
// stale. A subreport's components come right after the component holding it.
void collect(ReportBody &body, QList<Component *> &out)
{
    for (Band &band : body.bands) {
        for (Component &c : band.components) {
            out.append(&c);
            if (c.subreport)
                collect(*c.subreport, out);
        }
    }
}

} // namespace

QList<Component *> Template::allComponents()
{
    QList<Component *> out;
    collect(body, out);
    return out;
}

Component *Template::findComponent(const QString &name)
{
    for (Component *c : allComponents()) {
        if (c->name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return nullptr;
}

QStringList userObjectNames()
{
    return {QStringLiteral("Betreff"), QStringLiteral("Versandvermerk1"), QStringLiteral("Versandvermerk2"),
            QStringLiteral("Versandvermerk3")};
}

} // namespace report
