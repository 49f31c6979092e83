// encoding_rs's GBK converters with a C interface for the benchmarks: each
// call makes its converter, as a one-shot conversion would, and writes into
// the caller's buffer; the result's length, or usize::MAX where the input
// cannot be converted or the buffer is too small.
use encoding_rs::{DecoderResult, EncoderResult, GBK};

#[no_mangle]
pub unsafe extern "C" fn encoding_rs_gbk_encode(
    src: *const u16,
    src_len: usize,
    dst: *mut u8,
    dst_len: usize,
) -> usize {
    let src = std::slice::from_raw_parts(src, src_len);
    let dst = std::slice::from_raw_parts_mut(dst, dst_len);
    let mut encoder = GBK.new_encoder();
    let (result, read, written) = encoder.encode_from_utf16_without_replacement(src, dst, true);
    match result {
        EncoderResult::InputEmpty if read == src_len => written,
        _ => usize::MAX,
    }
}

#[no_mangle]
pub unsafe extern "C" fn encoding_rs_gbk_decode(
    src: *const u8,
    src_len: usize,
    dst: *mut u16,
    dst_len: usize,
) -> usize {
    let src = std::slice::from_raw_parts(src, src_len);
    let dst = std::slice::from_raw_parts_mut(dst, dst_len);
    let mut decoder = GBK.new_decoder_without_bom_handling();
    let (result, read, written) = decoder.decode_to_utf16_without_replacement(src, dst, true);
    match result {
        DecoderResult::InputEmpty if read == src_len => written,
        _ => usize::MAX,
    }
}
