#pragma once
// Registers the localization components by name for templates:
// "LocalizationLabel" with its "path" (region) and "key". Idempotent.
namespace Halcyra::Localization {

void RegisterLocalizationComponents();

}  // namespace Halcyra::Localization
