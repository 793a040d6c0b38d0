#pragma once

// Dependency node owned by every evaluator, variable and registered function: records who uses whom, refuses
// circles and passes invalidation along the edges.

#include <QString>
#include <functional>
#include <vector>

class QObject;

namespace formula {

class TExprLink
{
public:
    explicit TExprLink(void *owner = nullptr);
    ~TExprLink();
    TExprLink(const TExprLink &) = delete;
    TExprLink &operator=(const TExprLink &) = delete;

    void *Owner() const { return m_owner; }
    QString Name() const { return NameOf ? NameOf() : QString(); }
    QObject *Host() const { return OnGetHost ? OnGetHost() : nullptr; }
    bool UpdateEnabled() const { return !OnUpdateEnabled || OnUpdateEnabled(); }
    const std::vector<TExprLink *> &IntLinks() const { return m_int; }
    const std::vector<TExprLink *> &ExtLinks() const { return m_ext; }

    // This link comes to depend on other; raises "Circular reference: <name>" when other depends on this.
    void AddIntLinkTo(TExprLink *other);
    void AddExtLinkTo(TExprLink *other) { other->AddIntLinkTo(this); }
    void RemoveIntLinks();
    void RemoveExtLinks(); // and NotifyInvalidate on each former dependant
    void RemoveLinks()
    {
        RemoveIntLinks();
        RemoveExtLinks();
    }
    bool HasExtLinks() const { return !m_ext.empty(); }
    TExprLink *FindHostLink(QObject *host) const;
    bool DependsOn(const TExprLink *other) const;
    void InvalidateLinks();
    void ValidateLinks();

    void NotifyInvalidate();
    void NotifyInvalidValue();
    void NotifyValidateValue();

    std::function<QString()> NameOf;
    std::function<QObject *()> OnGetHost;
    std::function<void()> OnInvalidate;
    std::function<void()> OnInvalidValue;
    std::function<void()> OnValidateValue;
    std::function<bool()> OnUpdateEnabled;

private:
    void *m_owner;
    std::vector<TExprLink *> m_int;
    std::vector<TExprLink *> m_ext;
    bool m_invalidating = false;
    bool m_invalidatingValue = false;
    bool m_validatingValue = false;
};

} // namespace formula
