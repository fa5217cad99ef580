// The document the reading pane shows, made whole by its body job off the
// UI thread: parsed, styled and built, with every text already cut into the
// pieces the UI framework lays its lines out from.
#pragma once

#include "mail_html/build_context.h"
#include "mail_html/mail_document.h"
#include "mail_html/parse_mail_html.h"

#include <string_view>

namespace quillery {

// Runs on any thread; never fails (see parse_mail_html).
SharedMailDocument parse_mail_html_for_display(std::string_view html, const InlineImages& inline_images,
                                               std::string_view limits_text = kSafeLimitsText);

}  // namespace quillery
