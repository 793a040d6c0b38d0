/*
 * Ties a run to its renderer: it installs the script functions and answers the renderer's
 * questions about unknown names. A name is resolved on first use, published as a handle and
 * remembered, so repeated use gives the same handle. The renderer must outlive this object,
 * because the destructor still writes to it.
 */
#include "reports/skript/skriptlauf.h"

#include "formula/functionregistry.h"
#include "platform/report/pipeline.h"
#include "platform/report/renderer.h"
#include "platform/report/template.h"
#include "reports/skript/skriptbruecke.h"

namespace reports::skript {

BerichtsLauf::BerichtsLauf(report::Renderer &r)
{
    renderer = &r;
    vorlage = &r.layout();
    FunktionenEinsetzen(r.functions(), *this);
    r.onHostVariable = [this](const QString &n, formula::Variant &wert) { return name(n, wert); };
}

BerichtsLauf::~BerichtsLauf()
{
    // The hook captures this object's address, so it is removed before the base destructor
    // releases the handles.
    if (renderer)
        renderer->onHostVariable = nullptr;
}

bool BerichtsLauf::name(const QString &n, formula::Variant &wert)
{
    const QString schluessel = n.toLower();
    if (auto it = m_namen.constFind(schluessel); it != m_namen.constEnd()) {
        wert = formula::Variant(*it);
        return true;
    }
    // Resolved on first use: data views and loaded subreports exist only once the run started.
    qint32 handle = 0;
    // The order settles name clashes: "report" comes first, then a pipeline, then a component. An
    // unknown name is not remembered, so it can still be found later in the run.
    if (schluessel == QLatin1String("report")) {
        handle = berichtVeroeffentlichen({vorlage, &vorlage->body, nullptr});
    } else if (report::Pipeline *p = renderer->pipeline(n)) {
        handle = pipelineVeroeffentlichen(p);
    } else if (report::Component *c = vorlage->findComponent(n)) {
        if (c->kind == report::ComponentKind::Subreport && c->subreport)
            handle = berichtVeroeffentlichen({vorlage, c->subreport.get(), c});
        else
            handle = komponenteVeroeffentlichen(c);
    } else {
        return false;
    }
    m_namen.insert(schluessel, handle);
    wert = formula::Variant(handle);
    return true;
}

} // namespace reports::skript
