#pragma once
// The XML side of the readers: liborcus's namespace-aware SAX parser over a part held in
// memory, with the element's attributes gathered for the handler. Not for use outside the
// workbook library.

#include "editor/spreadsheets/workbook_internal.h"

#include <orcus/sax_ns_parser.hpp>
#include <orcus/xml_namespace.hpp>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace workbook {

// The parser's identifier of a namespace, to compare elements' namespaces with.
inline orcus::xmlns_id_t internNamespace(orcus::xmlns_repository &repository, std::string_view uri)
{
    orcus::xmlns_context context = repository.create_context();
    return context.push(std::string_view(), uri);
}

// Thrown by a handler that has all it needs; ends the parse without an error.
struct StopParsing {};

class SaxHandler {
public:
    struct Attribute {
        orcus::xmlns_id_t ns;
        std::string_view name;
        std::string_view value;
    };

    void doctype(const orcus::sax::doctype_declaration &) {}
    void start_declaration(std::string_view) {}
    void end_declaration(std::string_view) {}
    void attribute(std::string_view, std::string_view) {}
    void attribute(const orcus::sax_ns_parser_attribute &a)
    {
        std::string_view value = a.value;
        if (a.transient) {
            // Decoded into the parser's scratch buffer: keep a copy until the element starts.
            if (m_transientUsed == m_transient.size())
                m_transient.emplace_back();
            m_transient[m_transientUsed].assign(value);
            value = m_transient[m_transientUsed++];
        }
        m_attributes.push_back({a.ns, a.name, value});
    }

protected:
    // An attribute of the element being started; ns nullptr matches an unprefixed one.
    std::string_view attr(orcus::xmlns_id_t ns, std::string_view name) const
    {
        for (const Attribute &a : m_attributes)
            if (a.name == name && a.ns == ns)
                return a.value;
        return {};
    }
    bool hasAttr(orcus::xmlns_id_t ns, std::string_view name) const
    {
        for (const Attribute &a : m_attributes)
            if (a.name == name && a.ns == ns)
                return true;
        return false;
    }
    // Call at the end of every start_element.
    void attributesDone()
    {
        m_attributes.clear();
        m_transientUsed = 0;
    }

private:
    std::vector<Attribute> m_attributes;
    std::deque<std::string> m_transient;
    size_t m_transientUsed = 0;
};

// Parses one part; malformed XML is a damaged workbook.
template<typename Handler>
void parseXml(const XmlPart &data, const QString &part, orcus::xmlns_repository &repository, Handler &handler)
{
    if (data.size() == 0)
        return;   // an optional part that is not there
    orcus::xmlns_context context = repository.create_context();
    try {
        orcus::sax_ns_parser<Handler> parser(data.bytes.constData(), size_t(data.bytes.size()), context, handler);
        parser.parse();
    } catch (const StopParsing &) {
    } catch (const Error &) {
        throw;
    } catch (const std::bad_alloc &) {
        throw;
    } catch (const std::exception &) {
        damagedPart(part, "hibás XML");
    }
}

} // namespace workbook
