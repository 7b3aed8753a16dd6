#include "screens/widgets/button_sound.h"

#include "engine/core/object.h"
#include "screens/device/my_audio_helper.h"

void ButtonSound::Awake() {
    inner_button = engine::Handle<engine::Button>(GetObject()->GetComponent<engine::Button>());
}

void ButtonSound::OnPointerClick(engine::PointerEventData& data) {
    (void)data;
    // A button added after Awake is still found; one removed reads null.
    engine::Button* button = inner_button.Get();
    if (!button) button = GetObject()->GetComponent<engine::Button>();
    if (button && !button->Interactable()) return;
    MyAudioHelper::PlaySound(kSoundKey);
}
