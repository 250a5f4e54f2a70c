/*
 * Fills a suggestion by moving each argument into its field, sparing a second copy.
 */
#include "linkparser/parsed_link.h"

#include <utility>

ParsedLink::ParsedLink(QString title, QString description, QString category, QStringList tags)
    : m_title(std::move(title))
    , m_description(std::move(description))
    , m_category(std::move(category))
    , m_tags(std::move(tags))
{
}
