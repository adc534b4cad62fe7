/*
 * Picks the recorder by the ending of the path, compared case-sensitively: run.gif gives a GIF,
 * while run.GIF is refused with an exception before a recorder is made.
 */
#include <stdexcept>

#include "platform/outputs/gif_recorder.h"
#include "platform/outputs/recorder.h"
#include "platform/outputs/video_recorder.h"

namespace pc {

std::unique_ptr<Recorder> OpenRecorder(const std::string& path) {
  if (path.ends_with(".gif"))
    return std::make_unique<GifRecorder>(path);
  if (path.ends_with(".mp4"))
    return std::make_unique<VideoRecorder>(path, VideoFormat::Mp4);
  if (path.ends_with(".webm"))
    return std::make_unique<VideoRecorder>(path, VideoFormat::WebM);
  throw std::runtime_error("cannot record into " + path + ": it must end in .gif, .mp4 or .webm");
}

}  // namespace pc
