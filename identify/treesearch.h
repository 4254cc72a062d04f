#pragma once
// The search over the all-questions tree: which nodes stay shown for a typed text.
// Compiles without widgets.

#include "identify/key.h"

#include <QString>

#include <vector>

namespace identify {

// Lower case without accents: "Ágas Levél" and "agas level" compare equal.
QString searchFold(const QString &text);

class TreeSearch {
public:
    TreeSearch() = default;
    explicit TreeSearch(const Key &key);

    // Per absolute node index, 1 when the node stays shown: its text contains the typed
    // text (accents and case aside), it lies below such a node (the options of a found
    // question can be chosen), or it is an ancestor of one. Every node when the text is
    // blank.
    std::vector<char> shown(const QString &typed) const;

private:
    std::vector<QString> m_folded;
    std::vector<int> m_parent;
};

} // namespace identify
