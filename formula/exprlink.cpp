/*
 * Stores every dependency edge twice, in m_int of the node that uses and in m_ext of the node it
 * uses, and keeps both halves in step. AddIntLinkTo looks for a path back before it adds an edge,
 * so the graph stays free of circles. Notifications run against the edges, one level per call: a
 * node calls its direct dependants, and going further is up to the callbacks they run.
 */
#include "formula/exprlink.h"

#include <algorithm>

#include "formula/parsererrors.h"

namespace formula {

namespace {
void eraseOne(std::vector<TExprLink *> &v, TExprLink *l)
{
    auto it = std::find(v.begin(), v.end(), l);
    if (it != v.end())
        v.erase(it);
}
} // namespace

TExprLink::TExprLink(void *owner) : m_owner(owner) {}

TExprLink::~TExprLink()
{
    // Dependants must not keep a dangling edge; they are told to recompile.
    RemoveLinks();
}

bool TExprLink::DependsOn(const TExprLink *other) const
{
    // Iterative search through the links this one depends on.
    std::vector<const TExprLink *> stack{this};
    std::vector<const TExprLink *> seen;
    while (!stack.empty()) {
        const TExprLink *l = stack.back();
        stack.pop_back();
        if (l == other)
            return true;
        // A node reached over two paths is expanded once, so shared dependencies are not walked
        // again.
        if (std::find(seen.begin(), seen.end(), l) != seen.end())
            continue;
        seen.push_back(l);
        for (const TExprLink *i : l->m_int)
            stack.push_back(i);
    }
    return false;
}

void TExprLink::AddIntLinkTo(TExprLink *other)
{
    if (!other)
        return;
    // With A using B, B.AddIntLinkTo(A) finds B among A's links and throws before either vector
    // has changed.
    if (other == this || other->DependsOn(this))
        throw EMathParserError(QStringLiteral("Circular reference: ") + other->Name());
    if (std::find(m_int.begin(), m_int.end(), other) != m_int.end())
        return;
    m_int.push_back(other);
    other->m_ext.push_back(this);
}

void TExprLink::RemoveIntLinks()
{
    for (TExprLink *l : m_int)
        eraseOne(l->m_ext, this);
    m_int.clear();
}

void TExprLink::RemoveExtLinks()
{
    // Emptying m_ext first lets a callback link to this node again without touching the list being
    // walked. The second loop starts only when all the old edges are cut.
    std::vector<TExprLink *> ext;
    ext.swap(m_ext);
    for (TExprLink *l : ext)
        eraseOne(l->m_int, this);
    for (TExprLink *l : ext)
        l->NotifyInvalidate();
}

TExprLink *TExprLink::FindHostLink(QObject *host) const
{
    for (TExprLink *l : m_int)
        if (l->Host() == host)
            return l;
    return nullptr;
}

void TExprLink::InvalidateLinks()
{
    // A copy, as a callback may add or remove edges and so invalidate iterators into m_ext.
    const std::vector<TExprLink *> ext = m_ext;
    for (TExprLink *l : ext)
        l->NotifyInvalidValue();
}

void TExprLink::ValidateLinks()
{
    const std::vector<TExprLink *> ext = m_ext;
    for (TExprLink *l : ext)
        l->NotifyValidateValue();
}

void TExprLink::NotifyInvalidate()
{
    // Stops a callback that leads back here from recursing. The flag must be reset on a throw too,
    // or this node would ignore later calls.
    if (m_invalidating)
        return;
    m_invalidating = true;
    try {
        if (OnInvalidate)
            OnInvalidate();
    } catch (...) {
        m_invalidating = false;
        throw;
    }
    m_invalidating = false;
}

void TExprLink::NotifyInvalidValue()
{
    if (m_invalidatingValue)
        return;
    m_invalidatingValue = true;
    try {
        if (OnInvalidValue)
            OnInvalidValue();
    } catch (...) {
        m_invalidatingValue = false;
        throw;
    }
    m_invalidatingValue = false;
}

void TExprLink::NotifyValidateValue()
{
    if (m_validatingValue)
        return;
    m_validatingValue = true;
    try {
        if (OnValidateValue)
            OnValidateValue();
    } catch (...) {
        m_validatingValue = false;
        throw;
    }
    m_validatingValue = false;
}

} // namespace formula
