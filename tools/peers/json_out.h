/*
 * Writes JSON straight into a caller's string through chained calls, placing commas and escaping
 * text along the way. One flag, shared by the whole writer, tells whether the next item needs a
 * comma before it; openers and keys set it, and values and closers clear it. Nesting is not
 * tracked, so the caller must pair each begin with its end and write one value after each key.
 */
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace velmora::peers {

// Appends JSON text to a string without building a tree: the catalogue lists
// run to hundreds of thousands of objects.
class JsonOut
{
public:
    // Appends to whatever the string already holds; the string must outlive the writer.
    explicit JsonOut(std::string& out) : m_out(out) {}

    JsonOut& beginObject()
    {
        comma();
        m_out += '{';
        m_first = true;
        return *this;
    }
    JsonOut& endObject()
    {
        m_out += '}';
        // Cleared here too because an empty object leaves the flag set, and the next sibling would
        // then lose its comma.
        m_first = false;
        return *this;
    }
    JsonOut& beginArray()
    {
        comma();
        m_out += '[';
        m_first = true;
        return *this;
    }
    JsonOut& endArray()
    {
        m_out += ']';
        m_first = false;
        return *this;
    }

    JsonOut& key(std::string_view name)
    {
        comma();
        string(name);
        m_out += ':';
        m_first = true; // the value follows without a comma
        return *this;
    }
    JsonOut& str(std::string_view text)
    {
        comma();
        string(text);
        return *this;
    }
    JsonOut& num(long long value)
    {
        comma();
        m_out += std::to_string(value);
        return *this;
    }
    JsonOut& real(double value)
    {
        // Keeps one decimal, also for whole numbers: 8 is written as 8.0 and 7.46 as 7.5.
        comma();
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.1f", value);
        m_out += buffer;
        return *this;
    }
    JsonOut& boolean(bool value)
    {
        comma();
        m_out += value ? "true" : "false";
        return *this;
    }
    JsonOut& null()
    {
        comma();
        m_out += "null";
        return *this;
    }

private:
    // Called ahead of each key, value and opener. In {"a":[1,2],"b":3} the 1 follows '[' and gets
    // no comma, the 2 does, and so does "b", because endArray cleared the flag.
    void comma()
    {
        if (!m_first)
            m_out += ',';
        m_first = false;
    }
    void string(std::string_view text)
    {
        m_out += '"';
        for (const char c : text) {
            switch (c) {
            case '"':
                m_out += "\\\"";
                break;
            case '\\':
                m_out += "\\\\";
                break;
            case '\n':
                m_out += "\\n";
                break;
            case '\r':
                m_out += "\\r";
                break;
            case '\t':
                m_out += "\\t";
                break;
            default:
                // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for
                // control characters; the cast lets them through unchanged.
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    m_out += buffer;
                } else {
                    m_out += c;
                }
            }
        }
        m_out += '"';
    }

    std::string& m_out;
    bool m_first = true;
};

} // namespace velmora::peers
