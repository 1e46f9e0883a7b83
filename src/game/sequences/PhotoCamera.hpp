#pragma once

#include "platform/camera/BlendDefinition.hpp"
#include "platform/object/CallbackList.hpp"
#include "platform/object/Component.hpp"
#include "platform/object/SceneObject.hpp"
#include "platform/reflect/Registry.hpp"
#include "platform/ui/CanvasGroup.hpp"

namespace sneak::game {

// The missions' photo action. A picture counts only when it is taken from inside the
// spot with the subject in frame; the shutter flashes either way, and a good picture
// keeps the view it was taken from on a camera of its own for the complete panel. The
// picture is the player's own sight: from his eye, level, the way the viewer faces (the
// third-person camera looks down at his head; its view of his back is never the picture).
class PhotoCamera : public Component {
public:
    Ref<SceneObject> viewer;     // the rendering camera: the way the player aims
    Ref<SceneObject> eye;        // where the picture is taken from; the viewer when unset
    Ref<SceneObject> subject;    // what the picture must hold
    float frameAngle = 20;       // degrees off the view's axis the subject may sit
    float maxDistance = 30;      // a subject further off is too small to count
    Ref<CanvasGroup> flash;      // the shutter: full at the press, faded out after flashTime
    float flashTime = 0.4f;      // seconds of unscaled time, so a held game still flashes
    Ref<SceneObject> pictureCam; // takes the viewer's pose and is switched on with the picture
    CallbackList OnPhotoTaken;
    CallbackList OnPhotoMissed;
    bool inSpot = false;
    bool photoTaken = false;

    void SetInSpot(bool value) { inSpot = value; }
    void TakePhoto();
    // Whether the subject is in frame from the eye, whatever the spot.
    bool SubjectInFrame() const;
    Vec3 TakenFrom() const;
    Quat TakenToward() const;
    void OnFrame() override;
    static void Reflect(TypeBuilder<PhotoCamera>& t);

private:
    float flashLeft = 0;
    // The brain's blend while it cuts to the picture, put back once the picture shows.
    BlendDefinition blendBeforeCut_;
    bool cutting_ = false;
};

} // namespace sneak::game
