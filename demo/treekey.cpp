/*
 * Reads a plain-text identification key and turns it into a DemoKey, throwing DemoKeyError with
 * the source name and line number on the first problem found. parseDemoKey decodes the file as
 * UTF-8. Parser then walks it line by line: a [csoport] header block, an indented [kérdések] tree
 * of questions and answers, and any number of [taxon] blocks whose matrix lines give each answer a
 * value. Each section is checked when the next header or the end of input closes it. The question
 * tree is indexed once, when the first [taxon] opens, and that index is used to check every
 * taxon's matrix. The free functions at the end read back the finished tree's answers in the same
 * depth-first order the index uses.
 */
#include "demo/treekey.h"

#include "demo/drawing.h"
#include "db/latin2.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <map>

namespace {

// The whole code must consist of letters, digits, "_" or "-", and at least one of them, so an
// empty code never matches. The static is built once and reused.
const QRegularExpression &codePattern()
{
    static const QRegularExpression re(QStringLiteral("^[\\p{L}\\p{N}_-]+$"));
    return re;
}

// Keys of a [taxon] section; question codes must differ from them.
const QStringList &taxonKeys()
{
    // Also used in finishTaxon to reject repeated keys. "kép" is exempt there because a taxon may
    // list several pictures.
    static const QStringList keys{QStringLiteral("latin"), QStringLiteral("magyar"), QStringLiteral("link"),
                                  QStringLiteral("leírás"), QStringLiteral("kép")};
    return keys;
}

// One "key: value" line of a [csoport] or [taxon] section, with its indented continuation lines
// joined on. The line is where the key appeared and is used in error messages.
struct Field {
    QString key;
    QString value;
    int line = 0;
};

// Single-use parser. All state builds up across handleLine calls, so run must be called once per
// instance.
class Parser {
public:
    Parser(const QString &text, const QString &source) : m_text(text), m_source(source) {}

    DemoKey run()
    {
        QString text = m_text;
        // A leading byte-order mark is dropped so the first header is still recognised.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Lines are split on "\n" and a trailing "\r" is chopped, so CRLF files work. Line numbers
        // reported are 1-based.
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            QString raw = lines.at(i);
            if (raw.endsWith(QLatin1Char('\r')))
                raw.chop(1);
            handleLine(raw, i + 1);
        }
        // The last section has no following header to close it, so it is validated here, before
        // the whole-file checks in finish.
        closeSection();
        finish();
        // Moves the key out, which leaves the parser's copy empty.
        return std::move(m_key);
    }

private:
    enum class Section { None, Group, Questions, Taxon };

    // A line of 0 gives a message naming only the source, for whole-file errors.
    [[noreturn]] void fail(int line, const QString &message) const
    {
        const QString where = line > 0 ? QStringLiteral("%1, %2. sor: ").arg(m_source).arg(line)
                                        : QStringLiteral("%1: ").arg(m_source);
        throw DemoKeyError((where + message).toStdString());
    }

    // A maxLength of 0 means no length limit. Length is counted in UTF-16 units. Each unit is
    // tested separately, so a character outside the BMP fails at its high surrogate. Both halves
    // are then shown, so toUcs4 reports the real code point, e.g. U+1F600 rather than U+D83D.
    // Short code points are padded to four hex digits, e.g. "03A9".
    void checkText(const QString &text, int maxLength, const QString &what, int line) const
    {
        if (maxLength > 0 && text.size() > maxLength)
            fail(line, QStringLiteral("%1 túl hosszú: %2 karakter, legfeljebb %3 lehet.").arg(what).arg(text.size()).arg(maxLength));
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (!latin2::canEncode(QString(text.at(i)))) {
                QString shown = text.at(i);
                if (text.at(i).isHighSurrogate() && i + 1 < text.size())
                    shown += text.at(i + 1);
                fail(line, QStringLiteral("%1 olyan karaktert tartalmaz, amelyet az ISO-8859-2 nem tud tárolni: \"%2\" (U+%3).")
                               .arg(what, shown,
                                    QString::number(shown.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
            }
        }
    }

    // Blank lines and lines whose first non-space character is "#" are skipped in every section.
    void handleLine(const QString &raw, int line)
    {
        const QString trimmed = raw.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            return;
        // A header must start in column 0. An indented "[...]" is treated as content of the
        // current section. raw.at(0) is reached only when trimmed is non-empty, so raw has at
        // least one character.
        if (!raw.at(0).isSpace() && trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            openSection(trimmed.mid(1, trimmed.size() - 2).trimmed(), line);
            return;
        }
        switch (m_section) {
        // fail never returns, so this case does not fall through.
        case Section::None:
            fail(line, QStringLiteral("a fájlnak szakaszcímmel ([csoport]) kell kezdődnie."));
        case Section::Group:
        case Section::Taxon:
            fieldLine(raw, trimmed, line);
            return;
        case Section::Questions:
            questionLine(raw, trimmed, line);
            return;
        }
    }

    // The previous section is closed first, so a [csoport] or [taxon] block is validated only when
    // the next header arrives.
    void openSection(const QString &name, int line)
    {
        closeSection();
        if (name == QLatin1String("csoport")) {
            if (m_seenGroup)
                fail(line, QStringLiteral("a [csoport] szakasz csak egyszer szerepelhet."));
            m_seenGroup = true;
            m_section = Section::Group;
        } else if (name == QStringLiteral("kérdések")) {
            if (m_seenQuestions)
                fail(line, QStringLiteral("a [kérdések] szakasz csak egyszer szerepelhet."));
            m_seenQuestions = true;
            m_section = Section::Questions;
        } else if (name == QLatin1String("taxon")) {
            // [csoport] may appear anywhere, but [kérdések] must come before any [taxon].
            if (!m_seenQuestions)
                fail(line, QStringLiteral("a [taxon] szakaszok előtt a [kérdések] szakasznak kell állnia."));
            // The tree is indexed when a [taxon] opens while no taxon has been stored yet. Closing
            // a taxon pushes it into taxa, so later taxa skip this.
            if (m_key.taxa.empty())
                finishQuestions();
            m_section = Section::Taxon;
        } else {
            fail(line, QStringLiteral("ismeretlen szakasz: [%1]; lehet [csoport], [kérdések] vagy [taxon].").arg(name));
        }
        m_sectionLine = line;
        m_fields.clear();
    }

    // An indented line continues the previous field, joined with one space. Only the first colon
    // splits, so values may contain colons. colon <= 0 rejects both a missing colon and an empty
    // key.
    void fieldLine(const QString &raw, const QString &trimmed, int line)
    {
        if (raw.at(0).isSpace()) {
            if (m_fields.empty())
                fail(line, QStringLiteral("folytatósor, de nincs előtte folytatható sor."));
            m_fields.back().value += QLatin1Char(' ') + trimmed;
            return;
        }
        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            fail(line, QStringLiteral("\"kulcs: érték\" alakú sort vártam, ezt kaptam: \"%1\".").arg(trimmed));
        const QString key = trimmed.left(colon).trimmed();
        const QString value = trimmed.mid(colon + 1).trimmed();
        m_fields.push_back({key, value, line});
    }

    // [kérdések] needs nothing here; its tree is finished by finishQuestions when the first
    // [taxon] opens.
    void closeSection()
    {
        if (m_section == Section::Group)
            finishGroup();
        else if (m_section == Section::Taxon)
            finishTaxon();
        m_section = Section::None;
    }

    // ---- [csoport] ----

    void finishGroup()
    {
        // Each key may appear once, and név is required. Its absence is reported at the section
        // header's line.
        QSet<QString> seen;
        for (const Field &f : m_fields) {
            if (seen.contains(f.key))
                fail(f.line, QStringLiteral("a(z) \"%1\" mező kétszer szerepel.").arg(f.key));
            seen.insert(f.key);
            if (f.key == QStringLiteral("név")) {
                checkText(f.value, demolimits::kName, QStringLiteral("A csoport neve"), f.line);
                m_key.name = f.value;
            } else if (f.key == QLatin1String("latin")) {
                checkText(f.value, demolimits::kName, QStringLiteral("A csoport latin neve"), f.line);
                m_key.lat = f.value;
            } else if (f.key == QStringLiteral("készítő")) {
                checkText(f.value, demolimits::kCreator, QStringLiteral("A készítő neve"), f.line);
                m_key.creator = f.value;
            } else if (f.key == QStringLiteral("verzió")) {
                checkText(f.value, demolimits::kVersion, QStringLiteral("A verzió"), f.line);
                m_key.version = f.value;
            } else if (f.key == QStringLiteral("leírás")) {
                checkText(f.value, 0, QStringLiteral("A leírás"), f.line);
                m_key.description = f.value;
            } else {
                fail(f.line, QStringLiteral("ismeretlen mező a [csoport] szakaszban: \"%1\"; lehet név, latin, készítő, verzió, leírás.").arg(f.key));
            }
        }
        if (m_key.name.isEmpty())
            fail(m_sectionLine, QStringLiteral("a [csoport] szakaszból hiányzik a név."));
    }

    // ---- [kérdések] ----

    void questionLine(const QString &raw, const QString &trimmed, int line)
    {
        // Only spaces count as indentation, two per level. For example, 4 spaces give level 2,
        // while 3 spaces or a tab fail.
        int indent = 0;
        while (indent < raw.size() && raw.at(indent).isSpace()) {
            if (raw.at(indent) != QLatin1Char(' '))
                fail(line, QStringLiteral("a kérdésfában a behúzás csak szóköz lehet, tabulátor nem."));
            ++indent;
        }
        if (indent % 2 != 0)
            fail(line, QStringLiteral("a behúzás szintenként két szóköz; itt %1 szóköz áll.").arg(indent));
        const int level = indent / 2;

        const qsizetype colon = trimmed.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            fail(line, QStringLiteral("\"kérdés KÓD: szöveg\", \"válasz KÓD: szöveg\", \"súgó: szöveg\" vagy \"súgókép: stílus\" sort vártam."));
        const QString head = trimmed.left(colon).trimmed();
        const QString value = trimmed.mid(colon + 1).trimmed();

        // súgó and súgókép lines attach to the most recent question or answer. They must be
        // indented deeper than it and may appear once each per node.
        if (head == QStringLiteral("súgó") || head == QStringLiteral("súgókép")) {
            if (!m_last)
                fail(line, QStringLiteral("a(z) \"%1\" sor előtt nincs kérdés vagy válasz.").arg(head));
            if (level <= m_lastLevel)
                fail(line, QStringLiteral("a(z) \"%1\" sort beljebb kell húzni, mint a kérdését (\"%2\").").arg(head, m_last->text));
            if (value.isEmpty())
                fail(line, QStringLiteral("üres \"%1\" sor.").arg(head));
            if (head == QStringLiteral("súgó")) {
                if (!m_last->hint.isEmpty())
                    fail(line, QStringLiteral("a(z) \"%1\" súgója már meg van adva.").arg(m_last->text));
                checkText(value, demolimits::kQuestion, QStringLiteral("A súgó"), line);
                m_last->hint = value;
            } else {
                if (!m_last->pictureStyle.isEmpty())
                    fail(line, QStringLiteral("a(z) \"%1\" súgóképe már meg van adva.").arg(m_last->text));
                const QString error = hintStyleError(value);
                if (!error.isEmpty())
                    fail(line, QStringLiteral("hibás súgókép: %1").arg(error));
                m_last->pictureStyle = value;
            }
            return;
        }

        // "kérdés K1" splits into kind "kérdés" and code "K1". A head without a space yields an
        // empty code, which the pattern check rejects.
        const qsizetype space = head.indexOf(QLatin1Char(' '));
        const QString kind = space < 0 ? head : head.left(space);
        const QString code = space < 0 ? QString() : head.mid(space + 1).trimmed();
        if (kind != QStringLiteral("kérdés") && kind != QStringLiteral("válasz"))
            fail(line, QStringLiteral("ismeretlen sor a kérdésfában: \"%1\".").arg(head));
        if (!codePattern().match(code).hasMatch())
            fail(line, QStringLiteral("hibás vagy hiányzó kód: \"%1\" (betű, szám, \"-\" és \"_\" lehet, szóköz nem).").arg(code));
        // Codes are unique across the whole tree, questions and answers alike. The message cites
        // the line of the first use.
        if (m_codes.contains(code))
            fail(line, QStringLiteral("a(z) \"%1\" kód már szerepelt a(z) %2. sorban.").arg(code).arg(m_codes.value(code)));
        if (kind == QStringLiteral("kérdés") && taxonKeys().contains(code))
            fail(line, QStringLiteral("a(z) \"%1\" nem lehet kérdés kódja, mert a [taxon] szakasz mezőneve.").arg(code));
        if (value.isEmpty())
            fail(line, QStringLiteral("hiányzik a(z) \"%1\" szövege.").arg(code));
        checkText(value, demolimits::kQuestion, kind == QStringLiteral("kérdés") ? QStringLiteral("A kérdés szövege")
                                                                               : QStringLiteral("A válasz szövege"),
                  line);
        // m_open holds the chain of open questions from the top level down, so a line may be at
        // most one level deeper than the last question. With [A, B] open, level 2 becomes a child
        // of B and level 3 fails. Answers are never pushed to m_open, so nothing can nest under an
        // answer.
        if (level > int(m_open.size()))
            fail(line, QStringLiteral("túl nagy behúzás: a sor nem egy kérdés alatt áll."));
        if (level == 0 && kind == QStringLiteral("válasz"))
            fail(line, QStringLiteral("válasz nem állhat a legfelső szinten, csak egy kérdés alatt."));
        m_codes.insert(code, line);

        // Truncating leaves only this line's ancestors, so back() is the parent at level-1. Those
        // ancestors sit in vectors that are not appended to here, so their stored pointers keep
        // pointing at them. m_last is taken again after push_back.
        m_open.resize(level);
        std::vector<DemoQuestion> &siblings = level == 0 ? m_key.questions : m_open.back()->children;
        DemoQuestion node;
        node.code = code;
        node.text = value;
        node.line = line;
        siblings.push_back(std::move(node));
        m_last = &siblings.back();
        m_lastLevel = level;
        if (kind == QStringLiteral("kérdés")) {
            m_open.push_back(m_last);
            m_questionCodes.insert(code);
        }
    }

    // Walks the tree depth-first and numbers answers in visit order, the same order collectAnswers
    // uses. The answer index is therefore also the position in DemoTaxon::values. m_currentOwner
    // is saved and restored around each recursion, so each answer records its nearest enclosing
    // question.
    void indexTree(const std::vector<DemoQuestion> &nodes)
    {
        for (const DemoQuestion &q : nodes) {
            if (m_questionCodes.contains(q.code) && q.children.empty())
                fail(q.line, QStringLiteral("a(z) \"%1\" kérdés alatt nincs se alkérdés, se válasz.").arg(q.code));
            if (q.isAnswer()) {
                m_answerIndex.insert(q.code, int(m_answerOwner.size()));
                m_answerOwner.push_back(m_currentOwner);
                continue;
            }
            int direct = 0;
            for (const DemoQuestion &c : q.children)
                direct += c.isAnswer() ? 1 : 0;
            if (direct > 0)
                m_directAnswers.insert(q.code, direct);
            const QString saved = m_currentOwner;
            m_currentOwner = q.code;
            indexTree(q.children);
            m_currentOwner = saved;
        }
    }

    // An empty tree is reported at the [kérdések] header. The read-time pointers are cleared
    // because the tree is complete.
    void finishQuestions()
    {
        if (m_key.questions.empty())
            fail(m_sectionLine, QStringLiteral("a [kérdések] szakasz üres."));
        m_open.clear();
        m_last = nullptr;
        indexTree(m_key.questions);
    }

    // ---- [taxon] ----

    void finishTaxon()
    {
        // values holds one QChar per answer. A null QChar marks an answer that has not yet been
        // given a value, which the missing check below relies on.
        DemoTaxon taxon;
        taxon.line = m_sectionLine;
        taxon.values = QString(int(m_answerOwner.size()), QChar());
        QSet<QString> seen;
        QSet<QString> matrixLines;
        for (const Field &f : m_fields) {
            const bool repeatable = f.key == QStringLiteral("kép");
            // Keys that are not taxon field names fall through to matrixLine as question codes.
            if (taxonKeys().contains(f.key) && !repeatable) {
                if (seen.contains(f.key))
                    fail(f.line, QStringLiteral("a(z) \"%1\" mező kétszer szerepel.").arg(f.key));
                seen.insert(f.key);
            }
            if (f.key == QLatin1String("latin")) {
                checkText(f.value, demolimits::kName, QStringLiteral("A latin név"), f.line);
                taxon.latin = f.value;
            } else if (f.key == QLatin1String("magyar")) {
                checkText(f.value, demolimits::kName, QStringLiteral("A magyar név"), f.line);
                taxon.hungarian = f.value;
            } else if (f.key == QLatin1String("link")) {
                checkText(f.value, demolimits::kLink, QStringLiteral("A link"), f.line);
                taxon.link = f.value;
            } else if (f.key == QStringLiteral("leírás")) {
                checkText(f.value, 0, QStringLiteral("A leírás"), f.line);
                taxon.description = f.value;
            } else if (f.key == QStringLiteral("kép")) {
                const QString error = photoStyleError(f.value);
                if (!error.isEmpty())
                    fail(f.line, QStringLiteral("hibás kép: %1").arg(error));
                taxon.photoStyles << f.value;
            } else {
                matrixLine(taxon, f, matrixLines);
            }
        }
        // latin, magyar and at least one kép are required. The latin name must also be unique
        // among the stored taxa.
        if (taxon.latin.isEmpty())
            fail(m_sectionLine, QStringLiteral("a taxonnak nincs latin neve."));
        if (taxon.hungarian.isEmpty())
            fail(m_sectionLine, QStringLiteral("a(z) %1 taxonnak nincs magyar neve.").arg(taxon.latin));
        if (taxon.photoStyles.isEmpty())
            fail(m_sectionLine, QStringLiteral("a(z) %1 taxonnak nincs képe (\"kép:\" sor).").arg(taxon.latin));
        for (const DemoTaxon &other : m_key.taxa)
            if (other.latin == taxon.latin)
                fail(m_sectionLine, QStringLiteral("a(z) %1 latin név már szerepelt a(z) %2. sorban.").arg(taxon.latin).arg(other.line));

        QStringList missing;
        // Every answer must get a value. Gaps are listed as "question/answer", e.g. "K1/A2", and
        // sorted so the message is stable.
        for (auto it = m_answerIndex.cbegin(); it != m_answerIndex.cend(); ++it)
            if (taxon.values.at(it.value()).isNull())
                missing << QStringLiteral("%1/%2").arg(m_answerOwner.at(it.value()), it.key());
        if (!missing.isEmpty()) {
            missing.sort();
            fail(m_sectionLine, QStringLiteral("a(z) %1 taxon mátrixából hiányzik: %2.").arg(taxon.latin, missing.join(QStringLiteral(", "))));
        }

        // A lowercase letter marks answers that belong to one alternative group, counted across
        // the whole taxon. Each letter must occur at least twice: "A1=a A2=a" passes, a lone
        // "A1=a" fails. The map is ordered, so the first failing letter alphabetically is
        // reported.
        std::map<QChar, int> marks;
        for (QChar c : taxon.values)
            if (c.isLower())
                ++marks[c];
        for (const auto &[mark, count] : marks)
            if (count < 2)
                fail(m_sectionLine, QStringLiteral("a(z) %1 taxon \"%2\" csoportjele csak egy válasznál szerepel; "
                                                   "egy alternatív csoport legalább két válaszból áll.")
                                        .arg(taxon.latin, mark));
        m_key.taxa.push_back(std::move(taxon));
    }

    // The key must be a question with answers directly beneath it, and each question gets one
    // matrix line per taxon. The value is a space-separated list such as "A1=+ A2=- A3=b".
    void matrixLine(DemoTaxon &taxon, const Field &f, QSet<QString> &done)
    {
        if (!m_questionCodes.contains(f.key))
            fail(f.line, QStringLiteral("ismeretlen mező vagy kérdéskód: \"%1\".").arg(f.key));
        if (!m_directAnswers.contains(f.key))
            fail(f.line, QStringLiteral("a(z) \"%1\" kérdésnek nincsenek közvetlen válaszai, az alkérdéseinek adj értéket.").arg(f.key));
        if (done.contains(f.key))
            fail(f.line, QStringLiteral("a(z) \"%1\" kérdés mátrixsora kétszer szerepel.").arg(f.key));
        done.insert(f.key);
        static const QRegularExpression spaces(QStringLiteral("\\s+"));
        const QStringList tokens = f.value.split(spaces, Qt::SkipEmptyParts);
        for (const QString &token : tokens) {
            const qsizetype eq = token.indexOf(QLatin1Char('='));
            // eq <= 0 rejects both a token without "=" and one with an empty answer code.
            if (eq <= 0)
                fail(f.line, QStringLiteral("\"válaszkód=érték\" alakot vártam, ezt kaptam: \"%1\".").arg(token));
            const QString code = token.left(eq);
            const QString value = token.mid(eq + 1);
            if (!m_answerIndex.contains(code))
                fail(f.line, QStringLiteral("ismeretlen válaszkód: \"%1\".").arg(code));
            const int index = m_answerIndex.value(code);
            // An answer may only be set on the line of the question that directly owns it.
            if (m_answerOwner.at(index) != f.key)
                fail(f.line, QStringLiteral("a(z) \"%1\" válasz nem a(z) \"%2\" kérdéshez tartozik, hanem a(z) \"%3\" kérdéshez.")
                                 .arg(code, f.key, m_answerOwner.at(index)));
            // A value must be exactly one character: "+", "-", "?" or a lowercase ASCII letter.
            if (value.size() != 1 || !(value == QLatin1String("+") || value == QLatin1String("-") || value == QLatin1String("?")
                                       || (value.at(0) >= QLatin1Char('a') && value.at(0) <= QLatin1Char('z'))))
                fail(f.line, QStringLiteral("hibás érték: \"%1\"; lehet +, -, ? vagy egy kisbetű (a-z).").arg(token));
            if (!taxon.values.at(index).isNull())
                fail(f.line, QStringLiteral("a(z) \"%1\" válasz kétszer kapott értéket.").arg(code));
            taxon.values[index] = value.at(0);
        }
    }

    void finish()
    {
        if (!m_seenGroup)
            fail(0, QStringLiteral("hiányzik a [csoport] szakasz."));
        if (!m_seenQuestions)
            fail(0, QStringLiteral("hiányzik a [kérdések] szakasz."));
        if (m_key.taxa.empty())
            fail(0, QStringLiteral("a kulcsban nincs egyetlen [taxon] sem."));
    }

    QString m_text;
    QString m_source;
    DemoKey m_key;
    Section m_section = Section::None;
    // Line of the current section's header, used for errors that belong to the whole section.
    int m_sectionLine = 0;
    bool m_seenGroup = false;
    bool m_seenQuestions = false;
    // Fields of the current [csoport] or [taxon] section, cleared at each header.
    std::vector<Field> m_fields;

    // question tree while it is read
    std::vector<DemoQuestion *> m_open;
    // Most recently added question or answer, the target of súgó and súgókép lines. m_lastLevel is
    // its indentation level.
    DemoQuestion *m_last = nullptr;
    int m_lastLevel = 0;
    QHash<QString, int> m_codes; // every code -> line
    // Codes declared with "kérdés", used to require children and to recognise matrix-line keys.
    QSet<QString> m_questionCodes;

    // index of the finished tree
    QHash<QString, int> m_answerIndex;     // answer code -> answer index
    std::vector<QString> m_answerOwner;    // answer index -> code of its question
    QHash<QString, int> m_directAnswers;   // question code -> number of answers directly below
    // Code of the question whose children indexTree is visiting.
    QString m_currentOwner;
};

// Collects answers depth-first. The pointers point into the key's tree and stay valid only while
// that tree is alive and unchanged.
void collectAnswers(const std::vector<DemoQuestion> &nodes, std::vector<const DemoQuestion *> &out)
{
    for (const DemoQuestion &q : nodes) {
        if (q.isAnswer())
            out.push_back(&q);
        else
            collectAnswers(q.children, out);
    }
}

// Backtracking search. path gains each visited node's text and drops it again on a dead end. On
// success it holds the texts from the top level down to the target inclusive; on failure it is
// back as it was.
bool findPath(const std::vector<DemoQuestion> &nodes, const DemoQuestion *target, QStringList &path)
{
    for (const DemoQuestion &q : nodes) {
        path << q.text;
        if (&q == target || findPath(q.children, target, path))
            return true;
        path.removeLast();
    }
    return false;
}

} // namespace

DemoKey parseDemoKeyText(const QString &text, const QString &sourceName)
{
    return Parser(text, sourceName).run();
}

// Errors name only the file name, except the open failure, which shows the full path.
DemoKey parseDemoKey(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DemoKeyError(QStringLiteral("%1: nem nyitható meg (%2).").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    // Each line is decoded on its own so the error can name the first bad line. A file-level
    // message is used only if no single line fails.
    if (decoder.hasError()) {
        // Find the first line that does not decode, to name it.
        const QList<QByteArray> lines = bytes.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            QStringDecoder probe(QStringDecoder::Utf8);
            (void)probe(lines.at(i));
            if (probe.hasError())
                throw DemoKeyError(QStringLiteral("%1, %2. sor: a sor nem érvényes UTF-8 szöveg.").arg(name).arg(i + 1).toStdString());
        }
        throw DemoKeyError(QStringLiteral("%1: a fájl nem érvényes UTF-8 szöveg.").arg(name).toStdString());
    }
    return parseDemoKeyText(text, name);
}

std::vector<const DemoQuestion *> demoAnswers(const DemoKey &key)
{
    std::vector<const DemoQuestion *> out;
    collectAnswers(key.questions, out);
    return out;
}

// Rebuilds the answer list on every call and searches it linearly. Returns -1 for an unknown code.
int demoAnswerIndex(const DemoKey &key, const QString &code)
{
    const auto answers = demoAnswers(key);
    for (size_t i = 0; i < answers.size(); ++i)
        if (answers[i]->code == code)
            return int(i);
    return -1;
}

// Returns an empty string for an out-of-range index. Otherwise it returns the question texts
// leading to the answer plus the answer's own text, joined like "Q1 / Q2 / answer".
QString demoAnswerPath(const DemoKey &key, int answerIndex)
{
    const auto answers = demoAnswers(key);
    if (answerIndex < 0 || answerIndex >= int(answers.size()))
        return {};
    QStringList path;
    findPath(key.questions, answers[size_t(answerIndex)], path);
    return path.join(QStringLiteral(" / "));
}
