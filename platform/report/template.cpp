#include "platform/report/template.h"

namespace report {

const Band *ReportBody::band(BandKind kind, int group) const
{
    for (const Band &b : bands) {
        if (b.kind == kind && (group < 0 || b.group == group))
            return &b;
    }
    return nullptr;
}

QString Template::parameter(const QString &name) const
{
    for (const Parameter &p : parameters) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    return {};
}

void Template::setParameter(const QString &name, const QString &value)
{
    for (Parameter &p : parameters) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.value = value;
            return;
        }
    }
    parameters.append({name, value});
}

namespace {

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
