#include "identify/treesearch.h"

namespace identify {

QString searchFold(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c);
    return out.toCaseFolded();
}

TreeSearch::TreeSearch(const Key &key)
{
    // Folded once per key, so that each keystroke is a plain substring scan.
    m_folded.reserve(key.nodes.size());
    m_parent.reserve(key.nodes.size());
    for (const QuestionNode &n : key.nodes) {
        m_folded.push_back(searchFold(n.text));
        m_parent.push_back(n.parent);
    }
}

std::vector<char> TreeSearch::shown(const QString &typed) const
{
    const size_t n = m_folded.size();
    const QString needle = searchFold(typed.trimmed());
    if (needle.isEmpty())
        return std::vector<char>(n, 1);
    std::vector<char> hit(n, 0), show(n, 0);
    // Pre-order: a parent comes before its children, so one forward pass carries a found
    // question down to its options, and one backward pass carries a find up to the top.
    for (size_t i = 0; i < n; ++i) {
        const int p = m_parent[i];
        const bool underHit = p >= 0 && static_cast<size_t>(p) < i && hit[static_cast<size_t>(p)];
        hit[i] = underHit || m_folded[i].contains(needle);
        show[i] = hit[i];
    }
    for (size_t i = n; i-- > 0;) {
        const int p = m_parent[i];
        if (show[i] && p >= 0 && static_cast<size_t>(p) < i)
            show[static_cast<size_t>(p)] = 1;
    }
    return show;
}

} // namespace identify
