#include "templates/TemplateRender.h"

#include <stdexcept>

namespace quillon::reports::templates {

QString RenderedPage::text() const {
    QStringList out;
    for (const RenderedLine& l : lines) out << l.text;
    return out.join(QLatin1Char('\n'));
}

RenderedReport renderTemplate(const TemplateReport& report, const RenderOptions&) {
    if (!findTemplate(report.templateFile))
        throw std::runtime_error(QStringLiteral("Template file not found: %1").arg(report.templateFile).toStdString());
    return {};
}

TemplateTable templateTable(const TemplateReport&) {
    return {};
}

QString formatCell(const TemplateColumn&, const QVariant& value) {
    return value.toString();
}

} // namespace quillon::reports::templates
