/*
 * Turns a PictureCommandRequest into the arguments of the picture range functions and runs the one
 * its operation chooses on the live picture list. A show copies the request's fields into ShowArgs
 * and picks the text, corner or other show by its form. A move copies them into MoveArgs and picks
 * the corner or position move. An erase and a queue clear pass their few fields straight through.
 */
#include "presentation/pictures/picture_command_runner.h"

#include "presentation/pictures/picture_range.h"

void RunPictureCommand(const PictureCommandRequest& r) {
    using Operation = PictureCommandRequest::Operation;
    using Form = PictureCommandRequest::Form;
    PictureList& list = LivePictures();
    // The switch has no default, so an operation outside the four does nothing.
    switch (r.operation) {
        case Operation::kShow: {
            ShowArgs a;
            // A show's divisions travel as the args' width and height.
            a.width = r.divisions_x;
            a.height = r.divisions_y;
            a.x = r.x;
            a.y = r.y;
            a.pattern = r.pattern;
            a.opacity = r.opacity;
            a.blend = r.blend;
            a.placement = r.placement;
            a.frames = r.frames;
            a.zoom_x = r.zoom_x;
            a.zoom_y = r.zoom_y;
            a.angle = r.angle;
            a.origin = r.origin;
            a.colour = r.colour;
            a.delay = r.delay;
            a.relative = r.relative;
            a.name = r.name;
            // Only the corner and the image or shape shows set a kind; the text show sets none.
            if (r.form == Form::kText) {
                ShowStringPictureRange(list, r.first, r.last, a);
            } else if (r.form == Form::kCorners) {
                a.kind = ShowKind::kCorners;
                ShowFilePictureRange(list, r.first, r.last, ShowCornerArgs{a, r.corners});
            } else {
                a.kind = r.form == Form::kShape ? ShowKind::kShape : ShowKind::kImage;
                ShowPictureRange(list, r.first, r.last, a);
            }
            return;
        }
        case Operation::kMove: {
            MoveArgs a;
            a.x = r.x;
            a.y = r.y;
            a.pattern = r.pattern;
            a.opacity = r.opacity;
            a.blend = r.blend;
            a.frames = r.frames;
            a.zoom_x = r.zoom_x;
            a.zoom_y = r.zoom_y;
            a.angle = r.angle;
            a.colour = r.colour;
            a.delay = r.delay;
            a.relative = r.relative;
            // A corner move takes the eight corner values beside the args, and any other form
            // moves by x and y.
            if (r.form == Form::kCorners)
                MovePictureCornersRange(list, r.first, r.last, r.corners, a);
            else
                MovePictureRange(list, r.first, r.last, a);
            return;
        }
        case Operation::kErase:
            // An erase reads only the range, the frames, the delay and the colour; the request's
            // other fields go unused.
            ErasePictureRange(list, r.first, r.last, r.frames, r.delay, r.colour);
            return;
        case Operation::kClearQueue:
            ClearPictureQueueRange(list, r.first, r.last);
            return;
    }
}
